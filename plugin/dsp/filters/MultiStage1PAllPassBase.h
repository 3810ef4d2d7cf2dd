#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"

#include "gam/AllPass1.h"

#include <vector>

// A chain of first-order all-pass stages with a click-free change of the
// number of active stages: the chain fades out over 0.01 s, the count
// changes at the first request after the fade, and the chain fades back in.
// Subclasses place the stages' break frequencies for a sweep position.
class MultiStage1PAllPassBase : public QMTolmarListener
{
public:
    // At least two stages; six are active to begin with (fewer if the maximum is lower).
    explicit MultiStage1PAllPassBase(int maximumStages = 24);

    // The stages recompute their coefficients on a rate change: the next sweep retunes them.
    void onDomainChange(double ratio) override;
    // Zeroes every stage's state.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // p in 0..1.
    virtual void setSweepPosition(float p) = 0;

    // n is held inside 2..maximum; asking for the present count fades the chain back in.
    void setStageCount(int n);
    float process(float x);

    int getMaximumStages() const { return maxStages; }
    int getActiveStages() const { return activeStages; }
    // The output of the last stage but one, from the last process call.
    float secondToLastOutput() const { return lastButOneOutput; }

    QMSwitchedCrossfader stageFader{0.01f};
    std::vector<gam::AllPass1<float, float>> stages;
    float tune = 1.0f;
    float topBaseFrequency = 2000.0f;

protected:
    int maxStages;
    int activeStages = 6;
    // The stage coefficients no longer match the last sweep.
    bool retuneNeeded = true;
    float lastButOneOutput = 0.0f;
};
