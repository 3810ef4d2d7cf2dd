/*
 * Moves a value toward its target by shrinking the remaining distance by a constant factor, the
 * pole, on each step. Times in seconds become poles through the domain's sample rate, so a change
 * of rate or time recomputes them, while the value and target stay as they are.
 */
#include "dsp/utilities/QMInterpolator.h"

#include <cmath>

namespace
{
constexpr float rcRemaining = 0.368f;
constexpr float settledRemaining = 0.01f;
} // namespace

QMInterpolator::QMInterpolator(float timeSeconds, float initialValue)
    : target(initialValue), current(initialValue)
{
    if (timeSeconds != 0.0f)
    {
        time = timeSeconds;
        // During construction this virtual call reaches the version in this class, not a derived
        // override.
        updateCoefficients();
    }
}

// Solves pole^samples = remaining: 0.01 left after 441 samples gives exp(-4.605 / 441), about
// 0.9896. Without a positive sample count the pole is 0 and the next step lands on the target.
float QMInterpolator::poleFor(float remaining, float samples) noexcept
{
    return samples > 0.0f ? std::exp(std::log(remaining) / samples) : 0.0f;
}

void QMInterpolator::onDomainChange(double)
{
    updateCoefficients();
}

void QMInterpolator::reset()
{
    jumpTo(target);
}

void QMInterpolator::updateCoefficients()
{
    const double rate = spu();
    const auto samples = static_cast<float>(static_cast<double>(time) * rate);
    if (rcMode)
        coefficient = poleFor(rcRemaining, samples);
    else
        setTimeInSamples(samples);

    if (asymmetric)
    {
        const auto fallSamples = static_cast<float>(static_cast<double>(fallTime) * rate);
        fallCoefficient = poleFor(rcMode ? rcRemaining : settledRemaining, fallSamples);
    }
}

void QMInterpolator::setTime(float seconds)
{
    if (seconds == time)
        return;
    time = seconds;
    updateCoefficients();
}

void QMInterpolator::setTimeInSamples(float samples)
{
    coefficient = poleFor(settledRemaining, samples);
}

float QMInterpolator::stepWithCoefficient(float value, float pole)
{
    target = value;
    if (std::fabs(current) < 1.0e-8f)
        current = 0.0f;
    current = (current - value) * pole + value;
    return current;
}

float QMInterpolator::stepTo(float value)
{
    target = value;
    return step();
}

float QMInterpolator::stepAsymmetric(float value)
{
    target = value;
    const float c = std::fabs(current) < flushBelow ? 0.0f : current;
    // The side is chosen anew at each step: from 0.8 toward 0.5 the falling pole applies, from 0.2
    // the rising one.
    const float pole = c > value ? fallCoefficient : coefficient;
    current = (c - value) * pole + value;
    return current;
}

void QMInterpolator::jumpTo(float value)
{
    target = value;
    current = value;
}

void QMInterpolator::setValue(float value)
{
    setTarget(value);
}
