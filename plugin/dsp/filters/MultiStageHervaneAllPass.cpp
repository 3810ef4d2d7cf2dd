#include "dsp/filters/MultiStageHervaneAllPass.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

void MultiStageHervaneAllPass::setSweepPosition(float p)
{
    topBaseFrequency = 22000.0f / float(activeStages);
    if (!retuneNeeded && p == lastPosition && tune == lastTune)
        return;
    retuneNeeded = false;
    lastPosition = p;
    lastTune = tune;
    const double rate = stages[0].spu();

    const float base = 20.0f + (topBaseFrequency - 20.0f) * p;
    constexpr double pi = std::numbers::pi;
    // Stages at the same frequency (all of them at no tune) share one coefficient.
    std::uint32_t lastBits = 0;
    float k = 0.0f;
    for (size_t j = 0; j < size_t(activeStages); ++j)
    {
        const float f = base * (1.0f + float(j) * tune);
        const auto bits = std::bit_cast<std::uint32_t>(f);
        if (j == 0 || bits != lastBits)
        {
            k = float(std::tan(pi * std::clamp(double(f) / rate, 0.0, 0.499) - pi / 4.0));
            lastBits = bits;
        }
        stages[j].coef(k);
    }
}
