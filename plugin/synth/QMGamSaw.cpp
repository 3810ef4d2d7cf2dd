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
