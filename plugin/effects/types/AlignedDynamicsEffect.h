#pragma once

#include "effects/types/BaseDynamicsEffect.h"

// A dynamics effect around a look-ahead core that mixes in its frame routine: the core's output against
// the input through the core's own look-ahead lines, so dry and wet line up at any look-ahead and MIX.
// The latency is the core's look-ahead in whole samples.
template <class Core> class AlignedDynamicsEffect : public BaseDynamicsEffect
{
public:
    static constexpr double coreAttackSeconds = 0.02;
    static constexpr double coreReleaseSeconds = 0.02;

    AlignedDynamicsEffect(EffectRow* row, EffectComponent* frame) : BaseDynamicsEffect(row, frame) {}

    void reset() override
    {
        Effect::reset();
        core.reset();
    }
    void clearToSilence() override
    {
        Effect::clearToSilence();
        core.lookahead.clear();
    }
    void setDomain(gam::Domain& domain) override
    {
        Effect::setDomain(domain);
        core.setDomain(domain);
    }
    int getLatencySamples() const override { return core.getLatencySamples(); }
    StereoFrame processStereoFrame(StereoFrame in) override
    {
        lastWet = core.processStereo(in, detectorOf(in));
        return getDryWet().processStereo(core.delayDryStereo(in), lastWet);
    }
    float processMonoSample(float in) override
    {
        const float wet = core.processMono(in, detectorOf(in));
        lastWet = {wet, wet};
        return getDryWet().processMono(core.delayDryMono(in), wet);
    }

    Core core{coreAttackSeconds, coreReleaseSeconds};
};
