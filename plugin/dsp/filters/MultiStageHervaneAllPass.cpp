#include "dsp/filters/MultiStageHervaneAllPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

float MultiStageHervaneAllPass::coefficientFor(float hz, double rate)
{
    constexpr double pi = std::numbers::pi;
    const double a = pi * std::clamp(double(hz) / rate, 0.0, 0.499) - pi / 4.0;
    // tan a for |a| <= pi / 4 from the continued fraction a / (1 - a^2 / (3 - a^2 / (5 - ...))) cut after
    // 15: relative error below 5e-16 there, below 1e-14 with the rounding of its evaluation. The library
    // is within 1e-15, so where the value widened by 2^-40 of itself (9e-13) rounds to one float at both
    // ends, the library's value rounds to that float too; elsewhere (and for a NaN) the library decides.
    const double a2 = a * a;
    const double numerator = a * (((-36.0 * a2 + 6930.0) * a2 - 270270.0) * a2 + 2027025.0);
    const double denominator = (((a2 - 630.0) * a2 + 51975.0) * a2 - 945945.0) * a2 + 2027025.0;
    const double t = numerator / denominator;
    const double margin = std::fabs(t) * 0x1p-40;
    const auto low = float(t - margin);
    if (low == float(t + margin)) // a NaN fails; a zero keeps the sign of t, as the library's
        return low;
    return float(std::tan(a));
}

void MultiStageHervaneAllPass::setSweepPosition(float p)
{
    topBaseFrequency = 22000.0f / float(activeStages);
    if (!retuneNeeded && p == lastPosition && tune == lastTune)
        return;
    retuneNeeded = false;
    lastPosition = p;
    lastTune = tune;
    const double rate = spu();

    const float base = 20.0f + (topBaseFrequency - 20.0f) * p;
    // At no tune every stage sits at the base (1 + j x 0 is 1): one coefficient for all.
    shared = tune == 0.0f;
    if (shared)
    {
        sharedCoefficient = coefficientFor(base, rate);
        return;
    }
    float* k = coefficients.data();
    const size_t count = size_t(activeStages);
    // Stages at the same frequency share one coefficient.
    std::uint32_t lastBits = 0;
    float shared = 0.0f;
    for (size_t j = 0; j < count; ++j)
    {
        const float f = base * (1.0f + float(j) * tune);
        const auto bits = std::bit_cast<std::uint32_t>(f);
        if (j == 0 || bits != lastBits)
        {
            shared = coefficientFor(f, rate);
            lastBits = bits;
        }
        k[j] = shared;
    }
}
