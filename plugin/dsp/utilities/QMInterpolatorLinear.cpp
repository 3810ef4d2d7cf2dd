/*
 * Walks to each new target in equal increments counted by rampCounter. rampTarget records the
 * target the present ramp was built for, so a target written behind setTarget's back shows up as a
 * mismatch at the next step and starts a new ramp.
 */
#include "dsp/utilities/QMInterpolatorLinear.h"

#include <limits>

QMInterpolatorLinear::QMInterpolatorLinear(float timeSeconds, float initialValue)
    : QMInterpolator(timeSeconds, initialValue)
{
    rampSteps = 10;
    target = current = rampTarget = initialValue;
    increment = 0.0f;
    rampFinished = true;
    rampCounter = 10;
}

float QMInterpolatorLinear::advanceRamp()
{
    if (target != rampTarget)
    {
        const float wanted = target;
        // The old target is put back first, because setTarget returns early when the value already
        // equals target.
        target = rampTarget;
        setTarget(wanted);
    }

    if (rampFinished)
        return current;

    ++rampCounter;
    current += increment;
    if (rampCounter >= rampSteps)
    {
        // Replaces the running sum, whose rounding errors could leave it just beside the target.
        current = target;
        rampTarget = target;
        rampFinished = true;
    }
    return current;
}

void QMInterpolatorLinear::updateCoefficients()
{
    setTimeInSamples(static_cast<float>(static_cast<double>(time) * spu()));
}

void QMInterpolatorLinear::setTimeInSamples(float samples)
{
    // Truncated, at least one sample; NaN and huge values stay in int range.
    constexpr auto maxSteps = static_cast<float>(std::numeric_limits<int>::max() / 2);
    rampSteps = samples >= 1.0f ? static_cast<int>(samples < maxSteps ? samples : maxSteps) : 1;

    // A ramp under way starts over from where it stands: at 0.5 on its way to 1, a new count of
    // 100 gives steps of 0.005.
    if (!rampFinished && current != target)
    {
        rampCounter = 0;
        increment = (target - current) / static_cast<float>(rampSteps);
    }
}

void QMInterpolatorLinear::jumpTo(float value)
{
    target = current = rampTarget = value;
    rampCounter = rampSteps;
    rampFinished = true;
}

void QMInterpolatorLinear::setTarget(float value)
{
    // Repeating the same target lets a running ramp finish instead of stretching it.
    if (value == target)
        return;
    rampTarget = target = value;
    rampCounter = 0;
    rampFinished = false;
    increment = (value - current) / static_cast<float>(rampSteps);
}

void QMInterpolatorLinear::setValue(float value)
{
    QMInterpolatorLinear::setTarget(value);
}
