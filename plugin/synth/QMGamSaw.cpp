/*
 * Derives the constants tick() reads from a harmonic count, and the settled integrator values from
 * which a long skip resumes.
 */
#include "synth/QMGamSaw.h"

#include "gam/FastTrig.h"

#include <cmath>

void QMGamSaw::setHarmonics(float n)
{
    if (!acceptHarmonics(n))
        return;
    harmonicCount = std::floor(n);
    amplitude = amplitudeFor(n, harmonicCount);
    kernelFactor = harmonicCount + 0.5f;
    peakValue = 2.0f * harmonicCount * amplitude;
}

void QMGamSaw::settledValues(const double* nextPhases, int count, double* out, float increment,
                             float harmonics, float amplitude)
{
    // The weight is twice the amplitude because tick() sums 2 cos kt.
    settledSums(nextPhases, count, out, double(increment), 1, 1, static_cast<int>(harmonics),
                2.0 * double(amplitude));
}
