#pragma once

#include "synth/QMChaosBase.h"

// The logistic map x := r x (1 - x), held inside [lowerLimit, upperLimit] so that it can neither leave the
// unit interval nor lock at 0. Owners fill the fields themselves; the defaults are the chaotic LFO's.
class QMLogisticMap : public QMChaosBase
{
public:
    QMLogisticMap()
    {
        parameter = 3.0f;
        state = 0.6f;
    }

    // x := r x (1 - x) with r the parameter, then limited; returns the new state.
    float next() override;
    // An amount of 0..1 spans r = 3..4, the map's chaotic range.
    void setParameter(float amount) override;

    float lowerLimit = 1.0e-5f;
    float upperLimit = 0.99999f;
};
