#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include <vector>

// A chain of first-order all-pass stages (k + z^-1) / (1 + k z^-1) with a click-free change of the
// number of active stages: the chain fades out over 0.01 s, the count changes at the first request
// after the fade, and the chain fades back in. Subclasses place the stages' coefficients for a sweep
// position; the coefficients and states sit in two arrays so that a pass reads them in order.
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
    // Two chains at once, bit for bit as process() on each.
    static StereoFrame processPair(MultiStage1PAllPassBase& left, MultiStage1PAllPassBase& right,
                                   StereoFrame x);

    int getMaximumStages() const { return maxStages; }
    int getActiveStages() const { return activeStages; }
    // The output of the last stage but one, from the last process call.
    float secondToLastOutput() const { return lastButOneOutput; }
    float coefficient(int stage) const { return shared ? sharedCoefficient : coefficients[size_t(stage)]; }
    float state(int stage) const { return states[size_t(stage)]; }

    QMSwitchedCrossfader stageFader{0.01f};
    float tune = 1.0f;
    float topBaseFrequency = 2000.0f;

protected:
    int maxStages;
    int activeStages = 6;
    // The stage coefficients no longer match the last sweep.
    bool retuneNeeded = true;
    float lastButOneOutput = 0.0f;
    // Every active stage has sharedCoefficient, and the array is not kept.
    bool shared = false;
    float sharedCoefficient = 0.0f;
    std::vector<float> coefficients;
    std::vector<float> states;
};
