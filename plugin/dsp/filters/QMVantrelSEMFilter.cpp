/*
 * Sets up a state-variable filter whose inline tick solves both integrators at once from rho and
 * alpha0. Resonance sets the damping R, and a cutoff change recomputes everything derived from it.
 */
#include "dsp/filters/QMVantrelSEMFilter.h"

#include <cmath>

QMVantrelSEMFilter::QMVantrelSEMFilter()
{
    auxControl = 0.5f;
}

void QMVantrelSEMFilter::reset()
{
    QMVantrelBase::reset();
    clear();
}

void QMVantrelSEMFilter::clear()
{
    z11 = z12 = z11L = z12L = z11R = z12R = 0.0f;
}

void QMVantrelSEMFilter::setResonance(float r)
{
    q = (r - 1.0f) * 24.5f / 10.0f + 0.5f;
    if (q == lastQ)
        return;
    lastCutoff = staleCutoff;
    updateCoefficients();
    lastQ = q;
}

void QMVantrelSEMFilter::computeCoefficients(float fc)
{
    g = filtermath::prewarpExact(filtermath::prewarpLimit(fc, spu()), ups());
    R = 1.0 / (2.0 * double(q));
    rho = 2.0 * R + g;
    // With q = 0.5 and g = 1, R is 1, rho 3 and alpha0 0.25.
    alpha0 = 1.0 / (1.0 + 2.0 * R * g + g * g);
    const auto reach = static_cast<float>(std::sqrt(1.0 + g * g));
    stateKnee = filtermath::resonanceKnee * reach;
    stateSpan = filtermath::resonanceSpan * reach;
}
