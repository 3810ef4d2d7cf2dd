#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"

// Smoothed input and output gains (linear factors) shared by the dynamics
// cores; owners set the targets.
class QMInputOutputGain : public QMTolmarListener
{
public:
    QMInputOutputGain() = default;

    void reset() override;
    void setDomain(gam::Domain& d) override;

    QMInterpolator inputGain{0.01f, 1.0f};
    QMInterpolator outputGain{0.01f, 1.0f};
};
