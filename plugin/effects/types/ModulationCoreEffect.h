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
        if constexpr (requires { core.processStereoSpan(left, right, n); })
            core.processStereoSpan(left, right, n);
        else
            for (int i = 0; i < n; ++i)
            {
                const StereoFrame y = core.Core::processStereo({left[i], right[i]});
                left[i] = y.left;
                right[i] = y.right;
            }
    }
    float processMonoSample(float input) override { return core.processMono(input); }

    Core core;
};
