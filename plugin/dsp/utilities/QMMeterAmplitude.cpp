#include "dsp/utilities/QMMeterAmplitude.h"

#include <cmath>

float QMMeterAmplitude::toDb(float value) noexcept
{
    // Not a number reads as silence too.
    const float a = std::fabs(value);
    return !(a > silentMagnitude) ? floorDb : 20.0f * std::log10(a);
}

float QMMeterAmplitude::stepTo(float x)
{
    const float a = std::fabs(x);
    if (asymmetric)
        stepAsymmetric(a);
    else if (peakMode)
    {
        target = a;
        if (current > a)
            step();
        else
            current = a;
    }
    else
        QMInterpolator::stepTo(a);

    const float db = toDb(current);
    levelDb.store(db, std::memory_order_relaxed);
    return db;
}

float QMMeterAmplitude::stepWithCoefficient(float leftLevel, float rightLevel)
{
    return stepTo((leftLevel + rightLevel) / 2.0f);
}

void QMMeterAmplitude::jumpTo(float value)
{
    levelDb.store(toDb(value), std::memory_order_relaxed);
}
