#include "dsp/filters/MultiStageHervaneAllPass.h"

#include <algorithm>
#include <cmath>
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
    for (size_t j = 0; j < size_t(activeStages); ++j)
    {
        const float f = base * (1.0f + float(j) * tune);
        const double k = std::tan(pi * std::clamp(double(f) / rate, 0.0, 0.499) - pi / 4.0);
        stages[j].coef(float(k));
    }
}
