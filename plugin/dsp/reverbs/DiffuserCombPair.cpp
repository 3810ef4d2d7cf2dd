/*
 * Passes a sample through two feedback combs in series and works out the pair's peak and noise
 * gains from the coefficients the sections hold at the time of the call, so both gains follow a
 * feedback the owner has rewritten.
 */
#include "dsp/reverbs/DiffuserCombPair.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double firstSeconds = 0.10174603;
constexpr double secondSeconds = 0.0929025;
constexpr float feedForward = -0.71f;
constexpr float feedback = 0.71f;

// Read before write, so the section delays by exactly its delay. The written
// value is flushed so a long silent tail never turns denormal.
float runSection(DiffuserCombPair::Section& c, float x)
{
    const float d = c.read();
    const float v = filtermath::flush(x + c.fbk() * d);
    c.write(v);
    return d + c.ffd() * v;
}
} // namespace

DiffuserCombPair::DiffuserCombPair()
    : first(firstSeconds, firstSeconds, feedForward, feedback),
      second(secondSeconds, secondSeconds, feedForward, feedback)
{
}

float DiffuserCombPair::process(float x)
{
    return runSection(first, runSection(second, x));
}

namespace
{
float sectionPeak(const DiffuserCombPair::Section& c)
{
    const float g = c.fbk(), f = c.ffd();
    // Written as a negated test so that a NaN feedback also ends up as infinity.
    if (!(std::fabs(g) < 1.0f))
        return std::numeric_limits<float>::infinity();
    // At -0.71 and 0.71 both quotients are 1 (0.29 / 0.29 and 1.71 / 1.71), the flat response of
    // an all-pass.
    return std::max(std::fabs(f + 1.0f) / (1.0f - g), std::fabs(f - 1.0f) / (1.0f + g));
}

float sectionPower(const DiffuserCombPair::Section& c)
{
    const float g = c.fbk(), f = c.ffd();
    if (!(std::fabs(g) < 1.0f))
        return std::numeric_limits<float>::infinity();
    // At -0.71 and 0.71 this is 0.5041 + 0.4959 = 1.
    return f * f + (1.0f + f * g) * (1.0f + f * g) / (1.0f - g * g);
}
} // namespace

float DiffuserCombPair::peakGain() const
{
    return sectionPeak(first) * sectionPeak(second);
}

float DiffuserCombPair::powerGain() const
{
    return sectionPower(first) * sectionPower(second);
}
