/*
 * Delays audio through two crossfaded taps per line, with feedback taken from the windowed output.
 * Each sample first steps the windows and moves any tap whose window has wrapped, then writes the
 * input plus feedback, then reads and mixes the taps. The stored feedback frame is therefore the
 * previous sample's output when the next write uses it. Both channels share one pair of windows,
 * and mono uses the left line alone.
 */
#include "QMWindowedDelay.h"

#include "FilterMath.h"

namespace
{
constexpr float delaySmoothing = 0.3f;
constexpr float startDelay = 0.5f;
} // namespace

QMWindowedDelay::QMWindowedDelay(float maxDelaySeconds, int tapsPerLine)
    : leftLine(maxDelaySeconds, tapsPerLine), rightLine(maxDelaySeconds, tapsPerLine),
      leftDelay(delaySmoothing, startDelay), rightDelay(delaySmoothing, startDelay)
{
}

void QMWindowedDelay::reset()
{
    QMFilteredFeedbackEffect::reset();
    leftDelay.reset();
    rightDelay.reset();
}

void QMWindowedDelay::clear()
{
    leftLine.zero();
    rightLine.zero();
}

void QMWindowedDelay::setDomain(gam::Domain& d)
{
    QMFilteredFeedbackEffect::setDomain(d);
    leftLine.domain(d);
    rightLine.domain(d);
    reader.setDomain(d);
    secondReader.setDomain(d);
    dcFilter.setDomain(d);
    leftDelay.setDomain(d);
    rightDelay.setDomain(d);
}

void QMWindowedDelay::setDelayTimes(float leftSeconds, float rightSeconds)
{
    leftDelay.setTarget(leftSeconds);
    rightDelay.setTarget(rightSeconds);
}

void QMWindowedDelay::setDelayTime(float seconds)
{
    leftDelay.setTarget(seconds);
    rightDelay.setTarget(seconds);
}

void QMWindowedDelay::anchorTaps(double leftSeconds, double rightSeconds)
{
    // Steps the window as well as testing it, so it must run once per sample whether or not a tap
    // moves.
    if (reader.stepWindow1())
    {
        leftLine.setTap(0, leftSeconds);
        rightLine.setTap(0, rightSeconds);
    }
    if (reader.stepWindow2())
    {
        leftLine.setTap(1, leftSeconds);
        rightLine.setTap(1, rightSeconds);
    }
}

void QMWindowedDelay::anchorTapsMono(double seconds)
{
    if (reader.stepWindow1())
        leftLine.setTap(0, seconds);
    if (reader.stepWindow2())
        leftLine.setTap(1, seconds);
}

void QMWindowedDelay::writeLines(StereoFrame x)
{
    // Flushed here because whatever enters the line can come round again through the feedback.
    leftLine.write(filtermath::flush(x.left));
    rightLine.write(filtermath::flush(x.right));
}

StereoFrame QMWindowedDelay::readWindowed() const
{
    return {reader.mixTaps(leftLine.readTap(0), leftLine.readTap(1)),
            reader.mixTaps(rightLine.readTap(0), rightLine.readTap(1))};
}

StereoFrame QMWindowedDelay::finish(StereoFrame wet)
{
    // Kept before the DC filter, so that filter shapes the returned sound but stays out of the
    // loop.
    feedbackFrame = wet;
    return dcFilter.processStereo(wet);
}

float QMWindowedDelay::finishMono(float wet)
{
    // The right half of the frame keeps its old value, since mono feedback reads only the left.
    feedbackFrame.left = wet;
    return dcFilter.processMono(wet);
}

StereoFrame QMWindowedDelay::processStereo(StereoFrame in)
{
    // Takes the targets rather than the smoothed times: a tap jumps straight to the new time while
    // its window is silent, so there is no glide.
    anchorTaps(leftDelay.target, rightDelay.target);
    // The qualified name fixes the call to this version, bypassing an override in a derived class.
    writeLines(QMFilteredFeedbackEffect::feedbackStereo(in));
    return finish(readWindowed());
}

float QMWindowedDelay::processMono(float x)
{
    anchorTapsMono(leftDelay.target);
    leftLine.write(filtermath::flush(QMFilteredFeedbackEffect::feedbackMono(x)));
    return finishMono(reader.mixTaps(leftLine.readTap(0), leftLine.readTap(1)));
}
