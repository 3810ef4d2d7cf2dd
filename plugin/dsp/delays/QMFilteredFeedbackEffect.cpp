#include "dsp/delays/QMFilteredFeedbackEffect.h"

QMFilteredFeedbackEffect::QMFilteredFeedbackEffect() : saturation(0)
{
}

void QMFilteredFeedbackEffect::clear()
{
    QMFilteredFeedbackEffect::clearFeedback();
}

void QMFilteredFeedbackEffect::setDomain(gam::Domain& d)
{
    QMFeedbackEffect::setDomain(d);
    loopFilters.setDomain(d);
}

void QMFilteredFeedbackEffect::clearFeedback()
{
    QMFeedbackEffect::clearFeedback();
    loopFilters.clear();
    // clear zeroes the filters' mono states only; the loop runs in stereo.
    loopFilters.lowPass.biquad.zeroStereo();
    loopFilters.highPass.biquad.zeroStereo();
}

StereoFrame QMFilteredFeedbackEffect::feedbackStereo(StereoFrame in)
{
    const StereoFrame x = QMFeedbackEffect::feedbackStereo(in);
    const auto shape = saturation.curveFunction;
    return loopFilters.QMInterpolatedSerialFilters::processStereo({shape(x.left), shape(x.right)});
}

float QMFilteredFeedbackEffect::feedbackMono(float in)
{
    return loopFilters.processMono(saturation.curveFunction(QMFeedbackEffect::feedbackMono(in)));
}
