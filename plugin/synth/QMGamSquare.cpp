#include "synth/QMGamSquare.h"

#include "gam/FastTrig.h"
#include "gam/QuadrantCos.h"

#include <cmath>

void QMGamSquare::setHarmonics(float n)
{
    if (!acceptHarmonics(n))
        return;
    harmonicCount = std::floor(n);
    // The even number at or above the count. Rounded in double precision: in single precision
    // N / 2 + 0.499999985 rounds up to a tie for every even N, which would add a harmonic above Nyquist.
    evenBound =
        static_cast<float>(2.0 * std::nearbyint(static_cast<double>(harmonicCount) * 0.5 + 0.499999985));
    normaliser = n + 1.0f;
    peakValue = evenBound / (n + 1.0f);
    amplitude = amplitudeFor(n, harmonicCount);
}

namespace
{
// Folded into [-pi, pi) in double precision.
float wrapped(double x)
{
    constexpr double pi = 3.14159265358979323846;
    if (x >= pi || x < -pi)
        x -= 2.0 * pi * std::floor((x + pi) / (2.0 * pi));
    return static_cast<float>(x);
}
} // namespace

float QMGamSquare::tick()
{
    const float theta = nextPhase();
    // The sum of 2 cos kt over the odd k below M is sin(Mt) / sin t. Near t = +-pi both sines vanish, and
    // M t is large: the arguments are reduced in double precision and the cosine folded so its zero is
    // exact, else their zeros part and the pulses take random errors that the integrator turns into rumble.
    const double t = theta;
    const float s = gam::cosQuadrant8(t - 0.5 * 3.14159265358979323846);
    float v;
    if (std::fabs(s) < epsilon)
        v = (theta > -gam::kHalfPi && theta < gam::kHalfPi) ? peakValue : -peakValue;
    else
        v = gam::sinT7(wrapped(t * static_cast<double>(evenBound))) / (s * normaliser);
    integrator = integrator * leak + v;
    return integrator;
}
