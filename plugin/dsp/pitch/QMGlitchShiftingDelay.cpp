/*
 * Runs the input through the feedback stage and then straight into the two pitch shifters, with
 * delay times setting the shifter windows instead of a delay line.
 */
#include "dsp/pitch/QMGlitchShiftingDelay.h"

#include <algorithm>

namespace
{
float windowFor(float seconds)
{
    return std::clamp(seconds, 0.001f, 0.25f);
}
} // namespace

QMGlitchShiftingDelay::QMGlitchShiftingDelay()
{
    // In this mode the sweep rate ignores the window, so a longer window makes the tap delay move
    // faster and shifts the pitch further; otherwise the window would cancel out.
    leftShifter.fixedRate = true;
    rightShifter.fixedRate = true;
}

void QMGlitchShiftingDelay::setDelayTimes(float leftSeconds, float rightSeconds)
{
    leftShifter.windowSeconds = windowFor(leftSeconds);
    rightShifter.windowSeconds = windowFor(rightSeconds);
}

void QMGlitchShiftingDelay::setDelayTime(float seconds)
{
    leftShifter.windowSeconds = rightShifter.windowSeconds = windowFor(seconds);
}

StereoFrame QMGlitchShiftingDelay::processStereo(StereoFrame in)
{
    const StereoFrame x = QMFilteredFeedbackEffect::feedbackStereo(in);
    return finish({leftShifter.process(x.left), rightShifter.process(x.right)});
}

float QMGlitchShiftingDelay::processMono(float x)
{
    return finishMono(leftShifter.process(QMFilteredFeedbackEffect::feedbackMono(x)));
}
