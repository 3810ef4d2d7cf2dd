#pragma once

#include "effects/types/BaseModulationEffect.h"

#include <utility>

// A modulation effect whose sound is one core: the core's reset follows the base's, its clear and
// domain are the effect's, and every sample is the core's.
template <class Core> class ModulationCoreEffect : public BaseModulationEffect
{
public:
    template <class... CoreArguments>
    ModulationCoreEffect(EffectRow* row, EffectComponent* frame, bool withWave, bool bipolarRate,
                         CoreArguments&&... coreArguments)
        : BaseModulationEffect(row, frame, withWave, bipolarRate),
          core(std::forward<CoreArguments>(coreArguments)...)
    {
    }

    void reset() override
    {
        Effect::reset();
        core.reset();
    }
    void clear() override { core.clear(); }
    void setDomain(gam::Domain& domain) override
    {
        Effect::setDomain(domain);
        core.setDomain(domain);
    }
    StereoFrame processStereoFrame(StereoFrame input) final { return core.processStereo(input); }
    void processStereoFrames(float* left, float* right, int n) final
    {
        processCoreFrames(core, left, right, n);
    }
    float processMonoSample(float input) override { return core.processMono(input); }

    Core core;
};
