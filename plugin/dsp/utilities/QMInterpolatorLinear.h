#pragma once

#include "dsp/utilities/QMInterpolator.h"

// Linear-ramp smoother: every new target is reached in exactly rampSteps
// samples from wherever the value stands, and landed on exactly.
class QMInterpolatorLinear : public QMInterpolator
{
public:
    explicit QMInterpolatorLinear(float timeSeconds = 0.0f, float initialValue = 0.0f);

    // A target written by one of the one-pole operations (stepTo,
    // stepWithCoefficient, stepAsymmetric) starts a fresh ramp toward it.
    float step() override
    {
        // A settled ramp with no new target: the common case, inline.
        if (rampFinished && target == rampTarget)
            return current;
        return advanceRamp();
    }
    void updateCoefficients() override;
    void setTimeInSamples(float samples) override;
    void jumpTo(float value) override;
    void setTarget(float value) override;
    void setValue(float value) override;

    float rampTarget = 0.0f;
    int rampSteps = 10;
    int rampCounter = 10;
    float increment = 0.0f;
    bool rampFinished = true;

private:
    float advanceRamp();
};
