/*
 * Passes the domain to both the delay and the LFO, which must share one rate, and routes the
 * virtual comb call to the inline step.
 */
#include "dsp/modeffects/QMModulatingDelay.h"

#include "dsp/filters/FilterMath.h"

QMModulatingDelay::QMModulatingDelay(float initialDelaySeconds, float maxDelaySeconds)
    : QMLinearDelay(initialDelaySeconds, maxDelaySeconds), lfo(1.0f, 0.0f)
{
}

void QMModulatingDelay::setDomain(gam::Domain& d)
{
    QMLinearDelay::setDomain(d);
    lfo.domain(d);
}

float QMModulatingDelay::processComb(float& input, float& feedForward, float& feedback)
{
    return modulatedCombStep(input, feedForward, feedback);
}
