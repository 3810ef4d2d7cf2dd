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

double QMGamSaw::settledValue(double nextPhase, float increment, float harmonics, float amplitude)
{
    return settledSum(nextPhase, double(increment), 1, 1, static_cast<int>(harmonics),
                      2.0 * double(amplitude));
}

double QMGamSaw::settledIntegrator(double nextPhase) const
{
    return settledValue(nextPhase, phaseInc(), harmonicCount, amplitude);
}
