#include "dsp/delays/QMWindowedDelay.h"

#include "dsp/delays/QMWindowedDelaySpan-inl.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float delaySmoothing = 0.3f;
constexpr float startDelay = 0.5f;
constexpr std::uint32_t clearChunk = 4096; // values zeroed per sample while a clear is pending
// Neighbours of a read position that interpolation and the write-before-read order can touch.
constexpr std::uint32_t readMargin = 4;
} // namespace

QMWindowedDelay::QMWindowedDelay(float maxDelaySeconds, int tapsPerLine)
    : leftLine(maxDelaySeconds, tapsPerLine), rightLine(maxDelaySeconds, tapsPerLine),
      leftDelay(delaySmoothing, startDelay), rightDelay(delaySmoothing, startDelay), maxDelay(maxDelaySeconds)
{
}

float QMWindowedDelay::heldTime(float seconds) const
{
    return std::isfinite(seconds) ? std::clamp(seconds, 0.0f, maxDelay) : 0.0f;
}

void QMWindowedDelay::reset()
{
    QMFilteredFeedbackEffect::reset();
    // The loop filters settle too, so what arrives right after a reset is not faded in or glided.
    loopFilters.reset();
    leftDelay.reset();
    rightDelay.reset();
    // Both taps of a plain windowed line stand at the delay at once instead of waiting for their
    // windows to wrap (taps laid out by a subclass are its own).
    if (leftLine.tapCount() == 2 && rightLine.tapCount() == 2)
        for (int i = 0; i < 2; ++i)
        {
            leftLine.setTap(i, leftDelay.target);
            rightLine.setTap(i, rightDelay.target);
        }
}

void QMWindowedDelay::clear()
{
    leftLine.zero();
    rightLine.zero();
    leftClear.finish();
    rightClear.finish();
}

void QMWindowedDelay::startClear()
{
    leftClear.start();
    rightClear.start();
    // The filters around the lines hold a few samples of what came before: nothing of it may follow.
    loopFilters.clear();
    loopFilters.lowPass.biquad.zeroStereo();
    loopFilters.highPass.biquad.zeroStereo();
    dcFilter.clear();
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
    leftDelay.setTarget(heldTime(leftSeconds));
    rightDelay.setTarget(heldTime(rightSeconds));
}

void QMWindowedDelay::setDelayTime(float seconds)
{
    leftDelay.setTarget(heldTime(seconds));
    rightDelay.setTarget(heldTime(seconds));
}

void QMWindowedDelay::anchorTaps(double leftSeconds, double rightSeconds)
{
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

void QMWindowedDelay::writeLine(Line& line, gam::RingClear& pending, float x)
{
    clearReach(line, pending);
    const float v = filtermath::flush(x);
    if (!(std::fabs(v) <= 1.0e30f))
        wildSample = true;
    line.write(v);
    pending.wrote();
}

void QMWindowedDelay::clearReach(Line& line, gam::RingClear& pending)
{
    if (pending.pending())
    {
        // The farthest any read of this core reaches: its taps, or a read at the delay time itself.
        const std::uint32_t inc = line.phaseInc();
        std::uint32_t farthest = 0;
        for (int i = 0; i < line.tapCount(); ++i)
            farthest = std::max(farthest, line.tapPhase(i) / inc);
        const double target =
            std::max({leftDelay.target, rightDelay.target, leftDelay.current, rightDelay.current}) *
            line.spu();
        if (std::isfinite(target))
            farthest = std::max(farthest, (std::uint32_t)std::min(target, (double)line.size()));
        farthest = std::min(farthest + readMargin, line.size() - 1);
        line.delayPhase(farthest * inc);
        pending.step(line, clearChunk);
    }
}

void QMWindowedDelay::writeLines(StereoFrame x)
{
    if (leftClear.pending() || rightClear.pending())
    {
        writeLine(leftLine, leftClear, x.left);
        writeLine(rightLine, rightClear, x.right);
        return;
    }
    writePlain(x);
}

StereoFrame QMWindowedDelay::readWindowed() const
{
    return {reader.mixTaps(leftLine.readTap(0), leftLine.readTap(1)),
            reader.mixTaps(rightLine.readTap(0), rightLine.readTap(1))};
}

StereoFrame QMWindowedDelay::finish(StereoFrame wet)
{
    feedbackFrame = wet;
    return dcFilter.QMDCFilterUnswitched::processStereo(wet);
}

float QMWindowedDelay::finishMono(float wet)
{
    feedbackFrame.left = wet;
    return dcFilter.processMono(wet);
}

StereoFrame QMWindowedDelay::processStereo(StereoFrame in)
{
    anchorTaps(leftDelay.target, rightDelay.target);
    writeLines(QMFilteredFeedbackEffect::feedbackStereo(in));
    return finish(readWindowed());
}

float QMWindowedDelay::processMono(float x)
{
    anchorTapsMono(leftDelay.target);
    writeLine(leftLine, leftClear, QMFilteredFeedbackEffect::feedbackMono(x));
    return finishMono(reader.mixTaps(leftLine.readTap(0), leftLine.readTap(1)));
}

void QMWindowedDelay::processPlainSpan(float* left, float* right, int n)
{
    const double leftSeconds = leftDelay.target;
    const double rightSeconds = rightDelay.target;
    if (runRestingSpan(left, right, n, [=] { return std::pair{leftSeconds, rightSeconds}; }))
        return;
    processFramesInPlace(left, right, n, [this](StereoFrame x) { return QMWindowedDelay::processStereo(x); });
}
