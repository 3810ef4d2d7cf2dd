#pragma once

// Runs an oscillator kind as a voice does: blocks of 512 samples with a pitch update every 100.
#include "gam/Domain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace zezi::bench
{

inline constexpr int blockSize = 512;
inline constexpr int pitchInterval = 100;

// One kind at 220 Hz with the sub ratio at 1.5 and the given controls, mono or stereo.
template <class Kind, bool stereo>
void runKind(benchmark::State& state, float param1, float param2, float param3)
{
    gam::Domain domain(48000.0);
    auto osc = std::make_unique<Kind>();
    osc->setDomain(domain);
    osc->baseFrequency = 220.0f;
    osc->subRatio = 1.5f;
    osc->param1 = param1;
    osc->param2 = param2;
    osc->param3 = param3;
    osc->setPhase(0.0f);
    int countdown = 0;
    for (auto _ : state)
        for (int i = 0; i < blockSize; ++i)
        {
            if (--countdown <= 0)
            {
                countdown = pitchInterval;
                if constexpr (stereo)
                    osc->updatePitchStereo();
                else
                    osc->updatePitch();
            }
            if constexpr (stereo)
                benchmark::DoNotOptimize(osc->tickStereo());
            else
                benchmark::DoNotOptimize(osc->tick());
        }
    state.SetItemsProcessed(state.iterations() * blockSize);
}

} // namespace zezi::bench
