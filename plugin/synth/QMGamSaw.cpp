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

float QMGamSaw::tick()
{
    const float theta = nextPhase();
    // 2 (cos t + ... + cos Nt) = sin((N + 1/2) t) / sin(t / 2) - 1, its limit at t = 0 being 2N.
    const float d = gam::sinT7(theta * 0.5f);
    float v;
    if (std::fabs(d) < epsilon)
        v = peakValue;
    else
        v = (gam::sinT7(gam::wrapPi(theta * kernelFactor)) - d) / d * amplitude;
    integrator = integrator * leak + v;
    return integrator;
}
