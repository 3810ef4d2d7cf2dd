/*
 * Lets a one-pole stage run alone, with its own gliding cutoff, or under a parent that writes its
 * coefficients.
 */
#include "dsp/filters/QMVantrelVAOnePole.h"

void QMVantrelVAOnePole::onDomainChange(double ratio)
{
    // The base would call reset, which also clears the states, so a driven stage keeps its states
    // through a rate change.
    if (!drivenByParent)
        QMVantrelBase::onDomainChange(ratio);
}

void QMVantrelVAOnePole::reset()
{
    QMVantrelBase::reset();
    clear();
}

void QMVantrelVAOnePole::clear()
{
    feedback = feedbackL = feedbackR = 0.0f;
    z1 = z1L = z1R = 0.0f;
}

void QMVantrelVAOnePole::updateCoefficients()
{
    float fc = 0.0f;
    if (!cutoffMoved(fc))
        return;
    const double T = ups();
    const float g = filtermath::prewarpFast(float(filtermath::prewarpLimit(fc, spu())), T);
    alpha = g / (1.0f + g);
}

StereoFrame QMVantrelVAOnePole::processStereo(StereoFrame in)
{
    return {tick(Channel::left, in.left), tick(Channel::right, in.right)};
}
