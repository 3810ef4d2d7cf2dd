#pragma once

// QMWindowedDelay::runRestingSpan, for the sources of the windowed delays that run spans.

#include "dsp/delays/QMWindowedDelay.h"
#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
    // A line's two taps mostly stand at one time: one read then gives both.
    const auto readLine = [this](const Line& line)
    {
        const float a = line.readTap(0);
        const float b = line.tapPhase(1) == line.tapPhase(0) ? a : line.readTap(1);
        return reader.mixTaps(a, b);
    };
    // anchorTaps with the window phases held here for the span.
    std::uint32_t phase1 = reader.accumulator1.phaseI();
    std::uint32_t phase2 = reader.accumulator2.phaseI();
    const std::uint32_t increment1 = reader.accumulator1.incI();
    const std::uint32_t increment2 = reader.accumulator2.incI();
    for (int i = 0; i < n; ++i)
    {
        const auto [leftSeconds, rightSeconds] = times();
        const bool wrapped1 = std::int32_t(phase1) < 0 && std::int32_t(phase1 + increment1) >= 0;
        phase1 += increment1;
        reader.window1 = QMWindowedInterpolator::windowFor(phase1);
        if (wrapped1)
        {
            leftLine.setTap(0, leftSeconds);
            rightLine.setTap(0, rightSeconds);
        }
        const bool wrapped2 = std::int32_t(phase2) < 0 && std::int32_t(phase2 + increment2) >= 0;
        phase2 += increment2;
        reader.window2 = QMWindowedInterpolator::windowFor(phase2);
        if (wrapped2)
        {
            leftLine.setTap(1, leftSeconds);
            rightLine.setTap(1, rightSeconds);
        }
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
        const StereoFrame out = finish({readLine(leftLine), readLine(rightLine)});
        left[i] = out.left;
        right[i] = out.right;
    }
    reader.accumulator1.phaseI(phase1);
    reader.accumulator2.phaseI(phase2);
    return true;
}
