#pragma once

// QMWindowedDelay::runRestingSpan, for the sources of the windowed delays that run spans.

#include "dsp/delays/QMWindowedDelay.h"

#include <algorithm>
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
    // One window's step, as stepWindow1 and stepWindow2 take it, then its tap moved if it wrapped.
    const auto stepWindow = [this](std::uint32_t& phase, std::uint32_t increment, double& window, int tap,
                                   double leftSeconds, double rightSeconds)
    {
        const bool wrapped = QMWindowedInterpolator::wraps(phase, phase + increment);
        phase += increment;
        window = QMWindowedInterpolator::windowFor(phase);
        if (wrapped)
        {
            leftLine.setTap(tap, leftSeconds);
            rightLine.setTap(tap, rightSeconds);
        }
    };
    for (int i = 0; i < n; ++i)
    {
        const auto [leftSeconds, rightSeconds] = times();
        stepWindow(phase1, increment1, reader.window1, 0, leftSeconds, rightSeconds);
        stepWindow(phase2, increment2, reader.window2, 1, leftSeconds, rightSeconds);
        const StereoFrame s = feedbackFrame;
        const StereoFrame x{std::clamp(left[i] + fb * s.left + cf * s.right, -1.0f, 1.0f),
                            std::clamp(right[i] + fb * s.right + cf * s.left, -1.0f, 1.0f)};
        const StereoFrame y = loopFilters.lowPass.biquad.stepStereo(
            lowPass, loopFilters.highPass.biquad.stepStereo(highPass, x));
        writePlain(y);
        const StereoFrame out = finish({readLine(leftLine), readLine(rightLine)});
        left[i] = out.left;
        right[i] = out.right;
    }
    reader.accumulator1.phaseI(phase1);
    reader.accumulator2.phaseI(phase2);
    return true;
}
