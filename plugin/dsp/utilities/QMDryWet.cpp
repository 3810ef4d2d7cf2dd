/*
 * Blends a dry and a wet signal under one smoothed mix, first running the dry one through a delay
 * line per channel when compensation is on. The single-frame calls take a fresh mix value per
 * frame; the span call gives the same result but uses one value throughout when neither the mix
 * nor the lines have to move.
 */
#include "dsp/utilities/QMDryWet.h"

#include <algorithm>
#include <cmath>

QMDryWet::QMDryWet() = default;

void QMDryWet::reset()
{
    mix.reset();
}

void QMDryWet::clear()
{
    dryDelayLeft.zero();
    dryDelayRight.zero();
}

void QMDryWet::setDomain(gam::Domain& d)
{
    mix.setDomain(d);
    dryDelayLeft.domain(d);
    dryDelayRight.domain(d);
}

void QMDryWet::setLatencySamples(unsigned int samples)
{
    for (auto* line : {&dryDelayLeft, &dryDelayRight})
    {
        const auto capacity = static_cast<std::uint32_t>(maxLatencySeconds * line->spu());
        // The request is capped by the one-second capacity and by one less than the line's size:
        // at 48000 Hz, 60000 samples come down to 48000 at most.
        const auto n = std::min({samples, line->size() - 1, capacity});
        line->delay(static_cast<double>(n) / line->spu());
        line->delayPhase(n * line->phaseInc()); // exact, whatever the rounding of the seconds
    }
    compensate = samples != 0;
}

void QMDryWet::setLatencySeconds(double seconds)
{
    // Zero, negative and NaN times all fail this test and turn compensation off.
    const bool on = seconds > 0.0;
    const double s = on ? std::min(seconds, maxLatencySeconds) : 0.0;
    dryDelayLeft.delay(s);
    dryDelayRight.delay(s);
    compensate = on;
}

float QMDryWet::nextMix()
{
    // Overwrites the target on every call, so the mix glides to dry, and a target set earlier does
    // not come back when forceDry is cleared.
    if (forceDry)
        mix.setTarget(0.0f);
    // A settled mix would step to itself.
    return mix.isSettled() ? mix.current : mix.getNextValue();
}

float QMDryWet::blend(float dry, float wet, float m) const
{
    if (equalGain)
        return dry * std::clamp(2.0f - 2.0f * m, 0.0f, 1.0f) + wet * std::clamp(2.0f * m, 0.0f, 1.0f);
    // At 1 the sum dry + (wet - dry) can differ from wet in its last bit.
    return m == 1.0f ? wet : dry + (wet - dry) * m;
}

StereoFrame QMDryWet::processStereo(StereoFrame dry, StereoFrame wet)
{
    const float m = nextMix();
    if (compensate)
    {
        dry.left = dryDelayLeft(dry.left);
        dry.right = dryDelayRight(dry.right);
    }
    return {blend(dry.left, wet.left, m), blend(dry.right, wet.right, m)};
}

bool QMDryWet::passesWet() const noexcept
{
    return !compensate && !forceDry && !equalGain && mix.isSettled() && mix.current == 1.0f;
}

void QMDryWet::processStereoSpan(const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight,
                                 int n)
{
    // The lines must be fed and a moving mix stepped on each frame, so these cases cannot share
    // one mix value.
    if (compensate || forceDry || !mix.isSettled())
    {
        for (int i = 0; i < n; ++i)
        {
            const StereoFrame y = processStereo({dryLeft[i], dryRight[i]}, {wetLeft[i], wetRight[i]});
            wetLeft[i] = y.left;
            wetRight[i] = y.right;
        }
        return;
    }
    // A settled mix: the value every frame's step would return.
    const float m = mix.current;
    if (equalGain || m == 1.0f)
        for (int i = 0; i < n; ++i)
        {
            wetLeft[i] = blend(dryLeft[i], wetLeft[i], m);
            wetRight[i] = blend(dryRight[i], wetRight[i], m);
        }
    else
        // blend's linear form, in a loop of its own that the compiler can run in vectors.
        for (int i = 0; i < n; ++i)
        {
            wetLeft[i] = dryLeft[i] + (wetLeft[i] - dryLeft[i]) * m;
            wetRight[i] = dryRight[i] + (wetRight[i] - dryRight[i]) * m;
        }
}

float QMDryWet::processMono(float dry, float wet)
{
    const float m = nextMix();
    if (compensate)
        dry = dryDelayLeft(dry);
    return blend(dry, wet, m);
}
