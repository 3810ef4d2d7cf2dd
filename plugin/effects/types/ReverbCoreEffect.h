#pragma once

#include "dsp/delays/QMWindowedDelay.h"
#include "effects/Effect.h"
#include "effects/types/HalfMix.h"
#include "effects/types/ReverbPreDelay.h"
#include "modulation/EffectSlider.h"

#include <memory>

// A reverb of the row: a pre-delay (1 ms longer than PREDELAY, not reported as latency) in front of a
// reverb core on the wet path, MIX starting at 50 %. The concrete reverb adds its controls, pushes them
// in updateParameters and chooses what clear empties.
template <class Core> class ReverbCoreEffect : public Effect
{
public:
    static constexpr float preDelayMaximum = 10.0f;
    static constexpr int preDelayTaps = 2;
    static constexpr float addedPreDelay = 0.001f;

    template <class... CoreArguments>
    ReverbCoreEffect(EffectRow* row, EffectComponent* frame, CoreArguments... coreArguments)
        : Effect(row, frame), core(coreArguments...)
    {
    }

    void reset() override
    {
        Effect::reset();
        preDelay.reset();
        core.reset();
    }
    // The pre-delay too, which the Deep and Calvex clears keep; it empties over the following samples.
    void clearToSilence() override
    {
        Effect::clearToSilence();
        preDelay.startClear();
    }
    void setDomain(gam::Domain& domain) override
    {
        Effect::setDomain(domain);
        core.setDomain(domain);
        preDelay.setDomain(domain);
    }
    StereoFrame processStereoFrame(StereoFrame input) final
    {
        StereoFrame x = preDelay.QMWindowedDelay::processStereo(input);
        core.Core::processStereo(x.left, x.right);
        return x;
    }
    // The pre-delay's span, then the core's: nothing flows back from the core to the pre-delay.
    void processStereoFrames(float* left, float* right, int n) final
    {
        preDelay.processPlainSpan(left, right, n);
        if constexpr (requires { core.processStereoSpan(left, right, n); })
            core.processStereoSpan(left, right, n);
        else
            for (int i = 0; i < n; ++i)
                core.Core::processStereo(left[i], right[i]);
    }
    float processMonoSample(float input) override { return core.processMono(preDelay.processMono(input)); }

    Core core;
    QMWindowedDelay preDelay{preDelayMaximum, preDelayTaps};
    std::unique_ptr<EffectSlider> preDelaySlider;

protected:
    // The PREDELAY knob, placed next in the panel.
    void makePreDelaySlider()
    {
        preDelaySlider = makeSlider("PREDELAY", makePreDelayParameter(),
                                    "Pre-delay: Sets the amount of time the dry input is delayed for before "
                                    "being sent to the reverb algorithm.");
    }
    void pushPreDelay()
    {
        preDelay.setDelayTime(preDelaySlider->getParameter()->getModulatedValue() + addedPreDelay);
    }
    // The constructor's end: MIX at 50 %, identity, then the cores start from the defaults.
    void finishReverb(const char* typeId, const char* name, const char* help)
    {
        finishPanel();
        startMixAtHalf(*this);
        id = typeId;
        category = 7;
        displayName = name;
        helpText = help;
        updateParameters();
        preDelay.reset();
        core.reset();
    }
};
