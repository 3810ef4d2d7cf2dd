/*
 * Feeds the previous wet frame back into two swept delay lines and returns what they read. A
 * sample mixes the feedback, steps the depth and both triangles, then runs each line at the base
 * delay plus its sweep. The result is kept in feedbackFrame for the next sample, so the feedback
 * must be mixed before that frame is overwritten.
 */
#include "dsp/modeffects/QMFlanger.h"

#include "dsp/filters/FilterMath.h"
#include "gam/Phase32.h"

#include <cmath>

namespace
{
constexpr std::uint32_t clearChunk = 1024;

// A triangle from d down to 0 and back over one cycle.
float triangle(std::uint32_t phase, float d)
{
    // The converted phase runs from 2 to 4, so with d 0.004 the start gives 0.004, a quarter cycle
    // 0.002 and the half cycle 0.
    return std::fabs(3.0f - gam::toFloat2To4(phase)) * d;
}
} // namespace

QMFlanger::QMFlanger() = default;

void QMFlanger::reset()
{
    delayTime.reset();
    depth.reset();
}

void QMFlanger::clear()
{
    leftClear.start();
    rightClear.start();
    leftOscillator.phase(0.0);
    rightOscillator.phase(double(stereoPhase));
}

void QMFlanger::setDomain(gam::Domain& d)
{
    leftDelay.domain(d);
    rightDelay.domain(d);
    leftOscillator.domain(d);
    rightOscillator.domain(d);
    delayTime.setDomain(d);
    depth.setDomain(d);
}

void QMFlanger::updateLfos()
{
    const float d = depth.getNextValue();
    leftSweep = triangle(leftOscillator.nextPhaseI(), d);
    rightSweep = triangle(rightOscillator.nextPhaseI(), d);
}

void QMFlanger::setStereoPhase(float cycles)
{
    if (cycles == stereoPhase)
        return;
    // Shifting by the difference keeps a running LFO in its place: going from 0 to 0.25 cycles
    // adds 1073741824, a quarter of the 32-bit range.
    rightOscillator.phaseI(rightOscillator.phaseI() +
                           gam::round32(double(cycles - stereoPhase) * 4294967296.0));
    stereoPhase = cycles;
}

float QMFlanger::line(gam::Delay<float>& delay, gam::RingClear& pending, double seconds, float x)
{
    delay.delay(seconds);
    // Pending clearing must advance before the read, or old content could be heard; the read
    // precedes the write, so y is earlier input.
    pending.step(delay, clearChunk);
    const float y = delay.read();
    delay.write(filtermath::flush(x));
    pending.wrote();
    return y;
}

StereoFrame QMFlanger::processStereo(StereoFrame in)
{
    const StereoFrame x = feedbackStereo(in);
    updateLfos();
    const float t = delayTime.getNextValue();
    feedbackFrame = {line(leftDelay, leftClear, double(t + leftSweep), x.left),
                     line(rightDelay, rightClear, double(t + rightSweep), x.right)};
    return feedbackFrame;
}

void QMFlanger::processStereoSpan(float* left, float* right, int n)
{
    // Settled smoothers step to themselves: their values hold for the span.
    if (!feedback.isSettled() || !crossFeedback.isSettled() || !depth.isSettled() || !delayTime.isSettled())
    {
        processFramesInPlace(left, right, n, [this](StereoFrame x) { return processStereo(x); });
        return;
    }
    const float fb = feedback.current;
    const float cf = crossFeedback.current;
    const float d = depth.current;
    const float t = delayTime.current;
    for (int i = 0; i < n; ++i)
    {
        // Both inputs use the same previous frame: with fb 0.5, cf 0.1, s {0.2, 0.4} and left
        // input 1, x.left is 1.14.
        const StereoFrame s = feedbackFrame;
        const StereoFrame x{left[i] + fb * s.left + cf * s.right, right[i] + fb * s.right + cf * s.left};
        leftSweep = triangle(leftOscillator.nextPhaseI(), d);
        rightSweep = triangle(rightOscillator.nextPhaseI(), d);
        feedbackFrame = {line(leftDelay, leftClear, double(t + leftSweep), x.left),
                         line(rightDelay, rightClear, double(t + rightSweep), x.right)};
        left[i] = feedbackFrame.left;
        right[i] = feedbackFrame.right;
    }
}

float QMFlanger::processMono(float x)
{
    const float v = feedbackMono(x);
    // Both LFOs step although only the left line runs, so their phase offset survives mono.
    updateLfos();
    const float t = delayTime.getNextValue();
    feedbackFrame.left = line(leftDelay, leftClear, double(t + leftSweep), v);
    return feedbackFrame.left;
}
