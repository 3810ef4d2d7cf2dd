// CPU per audio second of each built effect type at its defaults, run on its own in a row as the
// processor runs it: per block the list, every 100 samples the parameters, per sample the chain.
#include "../render/BenchPatches.h"
#include "effects/Effect.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "processor/ZeziAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int parameterInterval = 100;
constexpr double seconds = 2.0;

void effectType(benchmark::State& state)
{
    const int type = (int)state.range(0);
    const juce::ScopedJuceInitialiser_GUI gui;
    auto processor = std::make_unique<ZeziAudioProcessor>();
    processor->prepareToPlay(rate, blockSize);
    auto& row = *processor->effectRow;
    row.clearRow();
    row.addEffectOfType(type);
    state.SetLabel(EffectTypeTable::find(type).id);
    const auto total = (std::int64_t)(seconds * rate);
    for (auto _ : state)
    {
        float phase = 0.0f;
        const double start = zezi::bench::threadCpuSeconds();
        for (std::int64_t done = 0; done < total; done += blockSize)
        {
            row.updateProcessingList();
            for (int i = 0; i < blockSize; ++i)
            {
                if (i % parameterInterval == 0)
                    row.updateEffectParameters();
                phase += 0.031f;
                const float x = 0.3f * std::sin(phase);
                benchmark::DoNotOptimize(row.processStereo({x, -x}, 0.0f));
            }
        }
        const double cpu = zezi::bench::threadCpuSeconds() - start;
        state.SetIterationTime(cpu);
        state.counters["cpu_per_audio_s"] = cpu / seconds;
    }
}
} // namespace

BENCHMARK(effectType)
    ->Apply(
        [](benchmark::internal::Benchmark* b)
        {
            for (int type = 1; type <= EffectTypeTable::numTypes; ++type)
                b->Arg(type);
        })
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
