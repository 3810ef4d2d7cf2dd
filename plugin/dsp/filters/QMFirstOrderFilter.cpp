/*
 * Evaluates a first-order recursion with coefficients passed in per sample; mono and stereo share
 * the left history, so a switch between them carries on from it.
 */
#include "dsp/filters/QMFirstOrderFilter.h"

#include "dsp/filters/FilterMath.h"

QMFirstOrderFilter::QMFirstOrderFilter(float frequencyHz) : frequencySmoother(100.0f / 44100.0f, frequencyHz)
{
}

// clear does nothing in this class, so this is what empties the history.
void QMFirstOrderFilter::reset()
{
    frequencySmoother.reset();
    x1L = x1R = y1L = y1R = 0.0;
}

void QMFirstOrderFilter::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    frequencySmoother.setDomain(d);
}

StereoFrame QMFirstOrderFilter::processStereo(StereoFrame in, float b0, float b1, float a1)
{
    // Copied into double members first, so the products below are computed in double, not float.
    lastB0 = b0;
    lastB1 = b1;
    lastA1 = a1;
    const auto left = static_cast<float>(filtermath::flush(lastB0 * in.left + lastB1 * x1L - lastA1 * y1L));
    const auto right = static_cast<float>(filtermath::flush(lastB0 * in.right + lastB1 * x1R - lastA1 * y1R));
    // The history is replaced only after both outputs have used it.
    x1L = in.left;
    x1R = in.right;
    y1L = left;
    y1R = right;
    return {left, right};
}

float QMFirstOrderFilter::processMono(float x, float b0, float b1, float a1)
{
    lastB0 = b0;
    lastB1 = b1;
    lastA1 = a1;
    const double y = filtermath::flush(lastB0 * x + lastB1 * x1L - lastA1 * y1L);
    x1L = x;
    y1L = y;
    return static_cast<float>(y);
}
