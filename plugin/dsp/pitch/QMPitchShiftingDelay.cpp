/*
 * Takes each frame through the feedback stage, then the pitch shifters, then into the delay lines,
 * and reads the result back through the windowed taps. The delay setters split a requested time
 * between the shifter's window and the line. The mono path uses the left channel's shifter, line
 * and delay alone.
 */
#include "dsp/pitch/QMPitchShiftingDelay.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>

namespace
{
constexpr float shifterSeconds = 1.0f;

// For 0.5 s and a 0.1 s window the line gets 0.45 s; for 0.001 s and a 0.001 s window the
// remaining 0.0005 s is raised to 0.001 s.
float lineDelayFor(float seconds, float window)
{
    return std::clamp(seconds - window * 0.5f, 0.001f, 10.0f);
}
} // namespace

QMPitchShiftingDelay::QMPitchShiftingDelay()
    : QMWindowedDelay(10.0f, 2), leftShifter(shifterSeconds), rightShifter(shifterSeconds)
{
}

void QMPitchShiftingDelay::clear()
{
    QMWindowedDelay::clear();
    leftShifter.clear();
    rightShifter.clear();
}

void QMPitchShiftingDelay::setDomain(gam::Domain& d)
{
    QMWindowedDelay::setDomain(d);
    leftShifter.setDomain(d);
    rightShifter.setDomain(d);
}

void QMPitchShiftingDelay::setDelayTimes(float leftSeconds, float rightSeconds)
{
    // The windows are set first because the line delays below are worked out from them.
    leftShifter.windowSeconds = std::clamp(leftSeconds, 0.001f, 0.1f);
    rightShifter.windowSeconds = std::clamp(rightSeconds, 0.001f, 0.1f);
    leftDelay.setTarget(lineDelayFor(leftSeconds, leftShifter.windowSeconds));
    rightDelay.setTarget(lineDelayFor(rightSeconds, rightShifter.windowSeconds));
}

void QMPitchShiftingDelay::setDelayTime(float seconds)
{
    const float d = lineDelayFor(seconds, leftShifter.windowSeconds);
    leftDelay.setTarget(d);
    rightDelay.setTarget(d);
}

StereoFrame QMPitchShiftingDelay::processStereo(StereoFrame in)
{
    anchorTaps(leftDelay.target, rightDelay.target);
    const StereoFrame x = QMFilteredFeedbackEffect::feedbackStereo(in);
    writeLines({leftShifter.process(x.left), rightShifter.process(x.right)});
    return finish(readWindowed());
}

float QMPitchShiftingDelay::processMono(float x)
{
    anchorTapsMono(leftDelay.target);
    writeLine(leftLine, leftClear, leftShifter.process(QMFilteredFeedbackEffect::feedbackMono(x)));
    return finishMono(reader.mixTaps(leftLine.readTap(0), leftLine.readTap(1)));
}
