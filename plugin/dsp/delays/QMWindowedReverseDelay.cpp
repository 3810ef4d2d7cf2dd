/*
 * Plays the delay lines backwards through two overlapping windows. Each frame reads first, then
 * writes the input with the earlier feedback, and finish() keeps the new wet frame as the next
 * feedback.
 */
#include "dsp/delays/QMWindowedReverseDelay.h"

#include "dsp/filters/FilterMath.h"

QMWindowedReverseDelay::QMWindowedReverseDelay() : QMWindowedDelay(10.0f, 2)
{
}

// With d = 1 s the rate is 2 Hz: in one 0.5 s cycle the offset grows by 1 s while the line moves
// on by 0.5 s, so the read point runs back at normal speed.
float QMWindowedReverseDelay::readReversed(const Line& line, QMWindowedInterpolator& r, float d)
{
    // A non-finite rate (d = 0) keeps the previous one.
    r.setFrequency(2.0f / d);
    r.stepWindows();
    return r.mixTaps(line.read(double(r.phase1()) * double(d)), line.read(double(r.phase2()) * double(d)));
}

StereoFrame QMWindowedReverseDelay::processStereo(StereoFrame in)
{
    const float dL = leftDelay.getNextValue();
    const float dR = rightDelay.getNextValue();
    // The reads come before the writes: a pending clear empties what they reach first.
    clearReach(leftLine, leftClear);
    clearReach(rightLine, rightClear);
    // Each channel needs its own reader, since the window rate follows that channel's delay.
    const StereoFrame wet{readReversed(leftLine, reader, dL), readReversed(rightLine, secondReader, dR)};
    writeLines(QMFilteredFeedbackEffect::feedbackStereo(in));
    return finish(wet);
}

float QMWindowedReverseDelay::processMono(float x)
{
    const float d = leftDelay.getNextValue();
    clearReach(leftLine, leftClear);
    const float wet = readReversed(leftLine, reader, d);
    writeLine(leftLine, leftClear, QMFilteredFeedbackEffect::feedbackMono(x));
    return finishMono(wet);
}
