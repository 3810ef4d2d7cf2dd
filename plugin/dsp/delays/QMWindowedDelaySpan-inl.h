#pragma once

// QMWindowedDelay::runRestingSpan, for the sources of the windowed delays that run spans.

#include "dsp/delays/QMWindowedDelay.h"
#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

template <class Times> bool QMWindowedDelay::runRestingSpan(float* left, float* right, int n, Times times)
{
    if (!feedback.isSettled() || !crossFeedback.isSettled() ||
        saturation.curveFunction != &QMWaveshaperCurve::shapeHardClip || leftClear.pending() ||
        rightClear.pending())
        return false;
    QMBiquad::StereoCoefficients highPass, lowPass;
    if (!loopFilters.highPass.prepareRestingRun(highPass) || !loopFilters.lowPass.prepareRestingRun(lowPass))
        return false;
    // The settled gains' steps, the clip, the two biquads and the plain writes of processStereo.
    const float fb = feedback.current;
    const float cf = crossFeedback.current;
    for (int i = 0; i < n; ++i)
    {
        const auto [leftSeconds, rightSeconds] = times();
        anchorTaps(leftSeconds, rightSeconds);
        const StereoFrame s = feedbackFrame;
        const StereoFrame x{std::clamp(left[i] + fb * s.left + cf * s.right, -1.0f, 1.0f),
                            std::clamp(right[i] + fb * s.right + cf * s.left, -1.0f, 1.0f)};
        const StereoFrame y = loopFilters.lowPass.biquad.stepStereo(
            lowPass, loopFilters.highPass.biquad.stepStereo(highPass, x));
        const float l = filtermath::flush(y.left);
        const float r = filtermath::flush(y.right);
        if (!(std::fabs(l) <= 1.0e30f) || !(std::fabs(r) <= 1.0e30f))
            wildSample = true;
        leftLine.write(l);
        rightLine.write(r);
        const StereoFrame out = finish(readWindowed());
        left[i] = out.left;
        right[i] = out.right;
    }
    return true;
}
