#include "synth/DustGenerator.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// The RMS the rung grains may reach at full BLEND: sparse grains ring at 28 - 21 x DENSITY, and as they
// come closer together that gain falls so that their sum stays at this level, its peaks near 2.
constexpr double grainLevel = 0.4;
} // namespace

void DustGenerator::set(float newDensity, float newDensityControl, float newBlend, float centre1,
                        float centre2, float depth)
{
    density = newDensity;
    densityControl = newDensityControl;
    blend = newBlend;
    frequency1 = centre1;
    frequency2 = centre2;
    randomDepth = depth;
}

float DustGenerator::stepWalk(float v)
{
    return std::clamp(v + walkStep * walkGenerator.uniformS(), -1.0f, 1.0f);
}

void DustGenerator::tune(gam::Reson<>& r, float hz)
{
    // The coefficients cost a few transcendentals: skip them while the centre stands still.
    if (hz != r.freq())
        r.freq(hz);
}

float DustGenerator::next()
{
    const float threshold = density;
    const float scale = threshold > 0.0f ? 2.0f / threshold : 0.0f;
    const float e = static_cast<float>(random()) / static_cast<float>(gam::Rand15::max);
    const float g = threshold > e ? std::clamp(e * scale - 1.0f, -1.0f, 1.0f) : 0.0f;

    const float v = stepWalk(walk);
    const float w = stepWalk(v);
    walk = w;
    tune(resonator1,
         std::clamp(std::fabs(frequency1 * v * randomDepth + frequency1), lowestCentre, highestCentre));
    tune(resonator2,
         std::clamp(std::fabs(frequency2 * w * randomDepth + frequency2), lowestCentre, highestCentre));

    // The limit scales the impulses going in, not the rings coming out: when the density falls the limit
    // rises at once, and rings built at the denser setting would otherwise swell by as much.
    const float gain = 28.0f - 21.0f * densityControl;
    const float x = std::clamp(g * 1000.0f, -1.0f, 1.0f) * grainShare(gain);
    const float y1 = ring(resonator1, x, lastRing1);
    const float y2 = ring(resonator2, x, lastRing2);
    return (gain * (y1 + y2) - g) * blend + g;
}

float DustGenerator::grainShare(float gain)
{
    const double ups = resonator1.ups();
    if (density != gainDensity || ups != gainUps)
    {
        // Impulses of height 1 at a chance of density per sample through a resonator of unit centre gain
        // and width w Hz come out at an RMS of sqrt(density * pi * w / rate); the two resonators at most
        // double it when their centres meet.
        gainDensity = density;
        gainUps = ups;
        const double rms = 2.0 * std::sqrt(double(density) * 3.141592653589793 * resonatorWidth * ups);
        grainLimit = rms > 0.0 ? float(grainLevel / rms) : 1.0e30f;
    }
    return gain > grainLimit ? grainLimit / gain : 1.0f;
}

float DustGenerator::ring(gam::Reson<>& r, float x, float& last)
{
    float y = r(x);
    if (std::fabs(y) < filtermath::stateFloor && std::fabs(last) < filtermath::stateFloor)
    {
        r.zero();
        y = 0.0f;
    }
    last = y;
    return y;
}

void DustGenerator::clear()
{
    resonator1.zero();
    resonator2.zero();
    lastRing1 = lastRing2 = 0.0f;
}
