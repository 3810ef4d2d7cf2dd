/*
 * Puts a waveshaper and then the loop filters after the plain feedback sum, so input and feedback
 * are both shaped before they reach a delay line. Clearing must empty the feedback frame and the
 * filter states together, or old sound would linger in the loop.
 */
#include "dsp/delays/QMFilteredFeedbackEffect.h"

#include <algorithm>

namespace
{
// The curve, the default hard clip (shapeHardClip) taken inline.
float shaped(QMWaveshaperCurve::Function shape, float x)
{
    // Comparing the pointer spares the default curve an indirect call on every sample.
    return shape == &QMWaveshaperCurve::shapeHardClip ? std::clamp(x, -1.0f, 1.0f) : shape(x);
}
} // namespace

QMFilteredFeedbackEffect::QMFilteredFeedbackEffect() : saturation(0)
{
}

void QMFilteredFeedbackEffect::clear()
{
    // The qualified call stays with this version even if a derived class overrides clearFeedback.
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
    return loopFilters.QMInterpolatedSerialFilters::processStereo(
        {shaped(shape, x.left), shaped(shape, x.right)});
}

float QMFilteredFeedbackEffect::feedbackMono(float in)
{
    // Shaping comes before filtering, so the filters also act on the harmonics the curve adds.
    return loopFilters.QMInterpolatedSerialFilters::processMono(
        shaped(saturation.curveFunction, QMFeedbackEffect::feedbackMono(in)));
}
