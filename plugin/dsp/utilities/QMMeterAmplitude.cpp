/*
 * Follows the input's magnitude and publishes it in dB through relaxed atomics, so that a reader
 * on another thread needs no lock.
 */
#include "dsp/utilities/QMMeterAmplitude.h"

#include <cmath>

float QMMeterAmplitude::toDb(float value) noexcept
{
    // Not a number reads as silence too.
    const float a = std::fabs(value);
    // A magnitude of 0.1 reads -20 dB.
    return !(a > silentMagnitude) ? floorDb : 20.0f * std::log10(a);
}

float QMMeterAmplitude::stepTo(float x)
{
    follow(x);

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
    // A deferred meter's reading() looks at level, not levelDb, so it needs the linear value.
    if (deferred)
        level.store(value, std::memory_order_relaxed);
    levelDb.store(toDb(value), std::memory_order_relaxed);
}
