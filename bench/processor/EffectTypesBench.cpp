// CPU per audio second of each built effect type at its defaults, run on its own in a row as the
// processor runs it: per block the list, every 100 samples the parameters, between them a span.
//
//   ZEZI_BENCH_COMPARE_DIR=D   also render each type through three settings (its defaults, every knob
//                              at its top, every knob at a seeded random value) on a loud stereo signal
//                              with silent gaps, and compare each render with D/effect-ID.f32 (written
//                              when missing): a check that an optimisation leaves the effects' output
#include "../render/BenchPatches.h"
#include "effects/Effect.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "modulation/ModulationSlider.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int parameterInterval = 100;
constexpr double seconds = 2.0;

// The frames from i to the next block start or parameter update, or to the end.
int spanLength(int i, int end)
{
    const int toBlock = blockSize - i % blockSize;
    const int toParameters = parameterInterval - i % parameterInterval;
    return std::min({toBlock, toParameters, end - i});
}

// Renders the row's one effect through its three settings; interleaved stereo.
std::vector<float> renderSettings(EffectRow& row)
{
    std::vector<float> out;
    const auto effects = row.getProcessingOrder();
    if (effects.empty())
        return out;
    const auto& sliders = effects.front()->getSliders();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const auto frames = (int)(seconds * rate);
    for (int setting = 0; setting < 3; ++setting)
    {
        for (auto* slider : sliders)
            if (setting > 0)
                slider->getParameter()->setValue(setting == 1 ? 1.0f : unit(random));
        float saw = 0.0f;
        float left[parameterInterval];
        float right[parameterInterval];
        for (int i = 0; i < frames;)
        {
            if (i % blockSize == 0)
                row.updateProcessingList();
            if (i % parameterInterval == 0)
                row.updateEffectParameters();
            const int n = spanLength(i, frames);
            for (int k = 0; k < n; ++k)
            {
                const int j = i + k;
                saw = saw > 1.0f ? saw - 2.0f : saw + 0.0023f;
                const bool gap = (j / 12000) % 4 == 3;
                left[k] = gap ? 0.0f : 1.5f * saw + 0.5f * std::sin(0.0071f * float(j));
                right[k] = gap ? 0.0f : 0.9f * std::sin(0.013f * float(j) + 3.0f * saw);
            }
            row.processStereoSpan(left, right, n, 0.0f);
            for (int k = 0; k < n; ++k)
            {
                out.push_back(left[k]);
                out.push_back(right[k]);
            }
            i += n;
        }
    }
    return out;
}

void effectType(benchmark::State& state)
{
    const int type = (int)state.range(0);
    const juce::ScopedJuceInitialiser_GUI gui;
    auto processor = std::make_unique<ZeziAudioProcessor>();
    processor->prepareToPlay(rate, blockSize);
    auto& row = *processor->effectRow;
    row.clearRow();
    row.addEffectOfType(type);
    const char* id = EffectTypeTable::find(type).id;
    state.SetLabel(id);
    const auto total = (std::int64_t)(seconds * rate);
    for (auto _ : state)
    {
        float phase = 0.0f;
        const double start = zezi::bench::threadCpuSeconds();
        for (std::int64_t done = 0; done < total; done += blockSize)
        {
            row.updateProcessingList();
            float left[parameterInterval];
            float right[parameterInterval];
            for (int i = 0; i < blockSize;)
            {
                if (i % parameterInterval == 0)
                    row.updateEffectParameters();
                const int n = spanLength(i, blockSize);
                for (int k = 0; k < n; ++k)
                {
                    phase += 0.031f;
                    const float x = 0.3f * std::sin(phase);
                    left[k] = x;
                    right[k] = -x;
                }
                row.processStereoSpan(left, right, n, 0.0f);
                benchmark::DoNotOptimize(left);
                benchmark::DoNotOptimize(right);
                i += n;
            }
        }
        const double cpu = zezi::bench::threadCpuSeconds() - start;
        state.SetIterationTime(cpu);
        state.counters["cpu_per_audio_s"] = cpu / seconds;
    }
    if (const std::string folder = zezi::bench::compareFolder(); !folder.empty())
    {
        const std::string name = std::string("effect-") + id;
        const std::string result =
            zezi::bench::compareWithReference(folder, name.c_str(), renderSettings(row));
        std::fprintf(stderr, "effectType/%s against %s: %s\n", id, folder.c_str(), result.c_str());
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
