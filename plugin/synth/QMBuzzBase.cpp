#include "synth/QMBuzzBase.h"

#include <cmath>

QMBuzzBase::QMBuzzBase() : gam::AccumPhase<float>(440.0f, 0.0f, gam::kPi)
{
}

void QMBuzzBase::onDomainChange(double ratio)
{
    gam::AccumPhase<float>::onDomainChange(ratio);
    halfRate = static_cast<float>(spu() * 0.5);
    setHarmonics(halfRate / freq());
}

bool QMBuzzBase::acceptHarmonics(float& n)
{
    if (n == requestedHarmonics)
        return false;
    requestedHarmonics = n;
    if (!std::isfinite(n))
        n = 0.0f;
    return true;
}

void QMBuzzBase::setHarmonics(float n)
{
    if (!acceptHarmonics(n))
        return;
    // Rounding n - 0.4999999 to nearest takes the whole part of a positive n.
    harmonicCount = std::nearbyint(n - 0.4999999f);
    amplitude = amplitudeFor(n, harmonicCount);
}
