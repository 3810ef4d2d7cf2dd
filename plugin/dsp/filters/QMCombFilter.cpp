/*
 * Writes the input with its feedback into a delay line one period long and returns the delayed
 * signal after the low-pass and DC blocker, so the input is heard only through the line. Each call
 * sets the delay, then reads, writes and filters, and keeps the result in feedbackFrame. Mono
 * works on the left line and the left half of that frame.
 */
#include "dsp/filters/QMCombFilter.h"

#include "dsp/filters/FilterMath.h"

namespace
{
constexpr double lineSeconds = 20.0;
}

QMCombFilter::QMCombFilter()
    : frequency(0.3f, 2000.0f), leftLine(lineSeconds, lineSeconds), rightLine(lineSeconds, lineSeconds),
      loopFilter(0)
{
    loopFilter.cutoffSmoother.setTarget(15000.0f);
}

void QMCombFilter::reset()
{
    QMFeedbackEffect::reset();
    frequency.reset();
    loopFilter.reset();
}

void QMCombFilter::clear()
{
    leftLine.zero();
    rightLine.zero();
    loopFilter.clear();
    loopFilter.biquad.zeroStereo();
    dcFilter.clear();
}

void QMCombFilter::setDomain(gam::Domain& d)
{
    QMFeedbackEffect::setDomain(d);
    leftLine.domain(d);
    rightLine.domain(d);
    dcFilter.setDomain(d);
    frequency.setDomain(d);
    loopFilter.setDomain(d);
}

StereoFrame QMCombFilter::processStereo(StereoFrame in)
{
    // At 2000 Hz the period is 0.5 ms, or 24 samples at 48 kHz.
    const double period = 1.0 / double(frequency.getNextValue());
    leftLine.delay(period);
    rightLine.delay(period);
    // Runs before feedbackFrame is overwritten, so whatever it takes from there is the previous
    // call's output.
    const StereoFrame x = QMFeedbackEffect::feedbackStereo(in);
    const StereoFrame delayed{leftLine.read(), rightLine.read()};
    leftLine.write(filtermath::flush(x.left));
    rightLine.write(filtermath::flush(x.right));
    feedbackFrame = dcFilter.processStereo(loopFilter.processStereo(delayed));
    return feedbackFrame;
}

float QMCombFilter::processMono(float x)
{
    leftLine.delay(1.0 / double(frequency.getNextValue()));
    const float v = QMFeedbackEffect::feedbackMono(x);
    const float delayed = leftLine.read();
    leftLine.write(filtermath::flush(v));
    feedbackFrame.left = dcFilter.processMono(loopFilter.processMono(delayed));
    return feedbackFrame.left;
}
