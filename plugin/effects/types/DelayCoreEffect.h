#pragma once

#include "effects/types/BaseDelayEffect.h"

// A delay of the row around one windowed delay core: the core runs the frame, resets, clears and
// follows the domain; the concrete delay adds its controls and pushes them in updateParameters.
template <class Core> class DelayCoreEffect : public BaseDelayEffect
{
public:
    template <class... CoreArguments>
    DelayCoreEffect(EffectRow* row, EffectComponent* frame, CoreArguments... coreArguments)
        : BaseDelayEffect(row, frame), core(coreArguments...)
    {
    }

    void reset() override
    {
        BaseDelayEffect::reset();
        core.reset();
    }
    // The audio thread may ask: the lines empty over the following samples.
    void clear() override { core.startClear(); }
    void clearToSilence() override
    {
        BaseDelayEffect::clearToSilence();
        core.clearFeedback();
    }
    void setDomain(gam::Domain& domain) override
    {
        BaseDelayEffect::setDomain(domain);
        core.setDomain(domain);
    }
    StereoFrame processStereoFrame(StereoFrame input) final { return core.processStereo(input); }
    void processStereoFrames(float* left, float* right, int n) final
    {
        processCoreFrames(core, left, right, n);
    }
    float processMonoSample(float input) override { return core.processMono(input); }

    Core core;

protected:
    // The constructor's end: identity, then the core and the panel start from the defaults.
    void finishDelay(const char* typeId, const char* name, const char* help)
    {
        finishPanel();
        id = typeId;
        category = 0;
        displayName = name;
        helpText = help;
        this->updateParameters();
        core.reset();
        this->refreshControls();
    }
};
