#include "synth/QMBuzzBase.h"

#include <algorithm>
#include <cmath>
#include <complex>

QMBuzzBase::QMBuzzBase() : gam::AccumPhase<float>(440.0f, 0.0f, gam::kPi)
{
}

void QMBuzzBase::onDomainChange(double ratio)
{
    resume();
    gam::AccumPhase<float>::onDomainChange(ratio);
    halfRate = static_cast<float>(spu() * 0.5);
    setHarmonics(halfRate / freq());
    replaySamples = std::max(2048, static_cast<int>(4448.0 - spu() / 20.0));
}

double QMBuzzBase::settledSum(double nextPhase, double increment, int first, int step, int last,
                              double weight)
{
    // Sum over k of weight Re(e^{ik t} / (1 - leak e^{-ik w})), with t the phase of the last tick: both
    // exponentials advance by rotation.
    const double t = nextPhase - increment;
    const std::complex<double> turn = std::polar(1.0, double(step) * t);
    const std::complex<double> back = std::polar(1.0, -double(step) * increment);
    std::complex<double> e = std::polar(1.0, double(first) * t);
    std::complex<double> d = std::polar(1.0, -double(first) * increment);
    const double l = double(leak);
    double sum = 0.0;
    for (int k = first; k <= last; k += step)
    {
        sum += (e / (1.0 - l * d)).real();
        e *= turn;
        d *= back;
    }
    return weight * sum;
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
