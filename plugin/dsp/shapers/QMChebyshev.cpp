/*
 * Each sample moves the eight weight smoothers on by one step, then runs the polynomial sum, the
 * DC blocker and the scaling, so shape reads weights that are already current. A stereo frame
 * takes a single smoothing step, shared by both channels.
 */
#include "dsp/shapers/QMChebyshev.h"

QMChebyshev::QMChebyshev() = default;

void QMChebyshev::reset()
{
    for (auto& s : weightSmoothers)
        s.jumpTo(s.target);
}

void QMChebyshev::setDomain(gam::Domain& d)
{
    dcBlocker.setDomain(d);
    for (auto& s : weightSmoothers)
        s.setDomain(d);
}

void QMChebyshev::setHarmonicGain(int index, float weight)
{
    if (index >= 0 && index < numHarmonics)
        weightSmoothers[size_t(index)].setTarget(weight);
}

void QMChebyshev::updateWeights()
{
    float sum = 0.0f;
    for (int i = 0; i < numHarmonics; ++i)
    {
        weights[size_t(i)] = weightSmoothers[size_t(i)].getNextValue();
        sum += weights[size_t(i)];
    }
    // Weights 1 and 0.5 sum to 1.5 and scale the output by 2/3; a sum below 1 is never boosted.
    normalisation = sum >= 1.0f ? 1.0f / sum : 1.0f;
}

float QMChebyshev::shape(float x) const
{
    // Three-term recurrence: T(k+1) = 2x Tk - T(k-1).
    float previous = x;
    // previous and current start as T1 and T2. At x = 0.5 they are 0.5 and -0.5, and the first
    // pass gives T3 = -1.
    float current = 2.0f * x * x - 1.0f;
    float upper = weights[1] * current;
    for (int k = 2; k < numHarmonics; ++k)
    {
        const float next = 2.0f * x * current - previous;
        previous = current;
        current = next;
        upper += weights[size_t(k)] * current;
    }
    return weights[0] * x + upper;
}

StereoFrame QMChebyshev::processStereo(StereoFrame in)
{
    updateWeights();
    const StereoFrame filtered = dcBlocker.processStereo({shape(in.left), shape(in.right)});
    return {filtered.left * normalisation, filtered.right * normalisation};
}

float QMChebyshev::processMono(float in)
{
    updateWeights();
    return dcBlocker.processMono(shape(in)) * normalisation;
}
