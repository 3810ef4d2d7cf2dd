/*
 * Each frame steps a phase clock that runs one cycle per delay period, and a wrap draws a new pink
 * noise value that is held until the next wrap. The target, shifted in proportion to that value,
 * is offered to both taps, but a tap takes it only when its own window wraps. The lines are then
 * written from the feedback stage and read last.
 */
#include "dsp/delays/QMInstantDelay.h"

#include "dsp/delays/QMWindowedDelaySpan-inl.h"
#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr float clockStartHz = 440.0f;
constexpr float shortest = 0.001f;

bool stepClock(gam::Accum<>& clock)
{
    // Read as signed, the upper half of the cycle is negative, so going from negative to
    // non-negative marks the wrap: 0xF0000000 plus 0x20000000 gives 0x10000000.
    const auto before = std::int32_t(clock.phaseI());
    clock.nextPhaseI();
    return before < 0 && std::int32_t(clock.phaseI()) >= 0;
}
} // namespace

QMInstantDelay::QMInstantDelay()
    : QMWindowedDelay(10.0f, 2), leftClock(clockStartHz), rightClock(clockStartHz)
{
}

void QMInstantDelay::setDomain(gam::Domain& d)
{
    QMWindowedDelay::setDomain(d);
    leftClock.domain(d);
    rightClock.domain(d);
}

void QMInstantDelay::seed(std::uint32_t left, std::uint32_t right)
{
    leftNoise = gam::NoisePink<gam::RNGLinCon>(left);
    rightNoise = gam::NoisePink<gam::RNGLinCon>(right);
}

float QMInstantDelay::jitteredTime(float target, gam::Accum<>& clock, gam::NoisePink<gam::RNGLinCon>& noise,
                                   float& value)
{
    clock.freq(1.0f / target);
    return drawnTime(target, clock, noise, value);
}

float QMInstantDelay::drawnTime(float target, gam::Accum<>& clock, gam::NoisePink<gam::RNGLinCon>& noise,
                                float& value)
{
    if (stepClock(clock))
        value = noise();
    // A target of 0.5 s with jitter 0.2 and a held value of -0.5 gives 0.45 s.
    const float d = target + target * jitter * value;
    const float longest = float(leftLine.lengthSeconds());
    // std::clamp would pass a NaN through, so non-finite times are replaced first.
    return std::clamp(std::isfinite(d) ? d : shortest, shortest, longest);
}

void QMInstantDelay::processStereoSpan(float* left, float* right, int n)
{
    // The targets hold for the span, so setting the clocks' rates once is setting them every frame.
    const float leftTarget = leftDelay.target;
    const float rightTarget = rightDelay.target;
    leftClock.freq(1.0f / leftTarget);
    rightClock.freq(1.0f / rightTarget);
    const auto times = [&]
    {
        const float dL = drawnTime(leftTarget, leftClock, leftNoise, leftJitter);
        const float dR = drawnTime(rightTarget, rightClock, rightNoise, rightJitter);
        return std::pair{double(dL), double(dR)};
    };
    // Each call of times advances both clocks and may draw noise, so it must run once per frame,
    // in order.
    if (runRestingSpan(left, right, n, times))
        return;
    processFramesInPlace(left, right, n, [this](StereoFrame x) { return QMInstantDelay::processStereo(x); });
}

StereoFrame QMInstantDelay::processStereo(StereoFrame in)
{
    const float dL = jitteredTime(leftDelay.target, leftClock, leftNoise, leftJitter);
    const float dR = jitteredTime(rightDelay.target, rightClock, rightNoise, rightJitter);
    anchorTaps(dL, dR);
    writeLines(QMFilteredFeedbackEffect::feedbackStereo(in));
    return finish(readWindowed());
}

float QMInstantDelay::processMono(float x)
{
    anchorTapsMono(jitteredTime(leftDelay.target, leftClock, leftNoise, leftJitter));
    writeLine(leftLine, leftClear, QMFilteredFeedbackEffect::feedbackMono(x));
    return finishMono(reader.mixTaps(leftLine.readTap(0), leftLine.readTap(1)));
}
