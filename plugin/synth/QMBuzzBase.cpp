#include "synth/QMBuzzBase.h"

#include <algorithm>
#include <cmath>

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
    correctionFrames = std::max(128, static_cast<int>(0.03 * spu()));
}

void QMBuzzBase::settledSums(const double* nextPhases, int count, double* out, double increment, int first,
                             int step, int last, double weight)
{
    // Sum over k of weight Re(e^{ik t} / (1 - leak e^{-ik w})), with t the phase of the last tick: the
    // exponentials advance by rotation, and one reciprocal serves every phase.
    constexpr int most = 3;
    count = std::min(count, most);
    double eRe[most], eIm[most], turnRe[most], turnIm[most], sum[most];
    for (int j = 0; j < count; ++j)
    {
        const double t = nextPhases[j] - increment;
        eRe[j] = std::cos(double(first) * t);
        eIm[j] = std::sin(double(first) * t);
        turnRe[j] = std::cos(double(step) * t);
        turnIm[j] = std::sin(double(step) * t);
        sum[j] = 0.0;
    }
    double dRe = std::cos(double(first) * increment);
    double dIm = -std::sin(double(first) * increment);
    const double backRe = std::cos(double(step) * increment);
    const double backIm = -std::sin(double(step) * increment);
    const double l = double(leak);
    for (int k = first; k <= last; k += step)
    {
        // e / q = e conj(q) / |q|^2 with q = 1 - l d.
        const double qRe = 1.0 - l * dRe;
        const double qIm = -l * dIm;
        const double r = 1.0 / (qRe * qRe + qIm * qIm);
        for (int j = 0; j < count; ++j)
        {
            sum[j] += (eRe[j] * qRe + eIm[j] * qIm) * r;
            const double re = eRe[j] * turnRe[j] - eIm[j] * turnIm[j];
            eIm[j] = eRe[j] * turnIm[j] + eIm[j] * turnRe[j];
            eRe[j] = re;
        }
        const double re = dRe * backRe - dIm * backIm;
        dIm = dRe * backIm + dIm * backRe;
        dRe = re;
    }
    for (int j = 0; j < count; ++j)
        out[j] = weight * sum[j];
}

void QMBuzzBase::startCorrection(const Skip& s, int replaySamples, float presentPhase, SettledValues settled,
                                 float increment, float a, float b, float& integrator, Correction& c)
{
    const double l = double(leak);
    c.active = true;
    c.elapsed = 0;
    if (s.samples <= replaySamples)
    {
        // The replay runs the whole skip from its own start.
        const double phases[2] = {double(presentPhase), double(s.startPhase)};
        double values[2] = {};
        settled(phases, 2, values, increment, a, b);
        c.length = s.samples;
        c.phase = s.startPhase;
        c.integrator = s.startIntegrator;
        integrator = static_cast<float>(values[0] + std::pow(l, double(s.samples)) *
                                                        (double(s.startIntegrator) - values[1]));
    }
    else
    {
        // The start's own difference from the settled value, decayed over the samples before the replay;
        // past lastSkipCount it is below 1e-10 and left out.
        const double phases[3] = {double(presentPhase), double(s.replayPhase), double(s.startPhase)};
        const bool rest = s.samples <= lastSkipCount;
        double values[3] = {};
        settled(phases, rest ? 3 : 2, values, increment, a, b);
        const double left =
            rest ? std::pow(l, double(s.samples - replaySamples)) * (double(s.startIntegrator) - values[2])
                 : 0.0;
        c.length = replaySamples;
        c.phase = s.replayPhase;
        c.integrator = static_cast<float>(values[1] + left);
        integrator = static_cast<float>(values[0] + left * std::pow(l, double(replaySamples)));
    }
    c.remaining = c.length;
    c.resumedIntegrator = integrator;
}

float QMBuzzBase::corrected(float integrator, const Correction& c)
{
    const double found = double(c.integrator) - double(c.resumedIntegrator);
    return static_cast<float>(double(integrator) + found * std::pow(double(leak), double(c.elapsed)));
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
