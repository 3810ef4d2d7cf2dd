#pragma once

#include "dsp/filters/MultiStage1PAllPassBase.h"

// Stage break frequencies spread upward from a swept base: stage j sits at
// base x (1 + j x tune), the base running from 20 Hz to 22000 Hz / active
// stages as the position runs from 0 to 1.
class MultiStageHervaneAllPass : public MultiStage1PAllPassBase
{
public:
    using MultiStage1PAllPassBase::MultiStage1PAllPassBase;

    // Only the active stages are retuned (the others are retuned by the sweep
    // that follows a count change), and only when the position, tune, count or
    // rate changed since the last sweep.
    void setSweepPosition(float p) override;
    // Both chains' sweeps, bit for bit as setSweepPosition on each; untuned chains share one tangent pass.
    static void setSweepPositions(MultiStageHervaneAllPass& left, MultiStageHervaneAllPass& right,
                                  float leftPosition, float rightPosition);

    // float(tan(pi min(max(hz / rate, 0), 0.499) - pi / 4)), bit for bit as the library's tangent gives it.
    static float coefficientFor(float hz, double rate);

private:
    // Notes the sweep and gives the base frequency; false when the stages hold their coefficients.
    bool beginSweep(float p, float& base);

    float lastPosition = 0.0f;
    float lastTune = 0.0f;
};
