#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"
#include "gam/OnePole.h"

// One-pole low-pass (or its high-pass complement) with a gliding cutoff and a
// click-free enable. Mono runs the left pole only.
class QMInterpolatedFilter1P : public QMTolmarListener
{
public:
    QMInterpolatedFilter1P();

    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);

    gam::OnePole<float, float> poleL{1000.0f, 0.0f};
    gam::OnePole<float, float> poleR{1000.0f, 0.0f};
    QMInterpolator cutoffSmoother{0.05f, 20000.0f};
    QMSwitchedCrossfader enableFader{0.01f};
    // The output is the input minus the low-pass.
    bool highPass = false;

private:
    float run(gam::OnePole<float, float>& pole, float x);
};
