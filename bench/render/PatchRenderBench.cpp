// CPU seconds per second of audio for the patches A-D: each repetition builds a fresh processor, loads
// the patch, holds its notes and renders 10 s at 48 kHz in 512-sample blocks through processBlock. The
// time is this thread's CPU time over the render alone; the median, min and max over the repetitions
// are what to read (cpu_per_audio_s). Nothing here asserts on time.
//
//   ZEZI_BENCH_RUNS=N          repetitions per patch (default 5)
//   ZEZI_BENCH_SECONDS=S       seconds of audio per repetition (default 10)
//   ZEZI_BENCH_COMPARE_DIR=D   render with random unison phases off, so the output is repeatable, and
//                              compare it with D/NAME.f32 (written when missing): a check that an
//                              optimisation leaves the output as it was
#include "BenchPatches.h"

#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "synth/QMInstrument.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace zezi::bench;

void renderPatch(benchmark::State& state, const BenchPatch* patch)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const double seconds = benchEnvironmentNumber("ZEZI_BENCH_SECONDS", 10.0, 0.1, 600.0);
    const auto total = static_cast<juce::int64>(std::llround(seconds * benchSampleRate));
    const std::string compare = compareFolder();
    std::string label;

    for (auto _ : state)
    {
        auto processor = std::make_unique<ZeziAudioProcessor>();
        if (const auto error = loadPatch(*processor, patchFolder() / (std::string(patch->name) + ".xml"));
            !error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        if (!compare.empty())
            processor->randomUnisonPhaseParameter->setValue(0.0f);
        std::vector<float> out;
        if (!compare.empty())
            out.reserve(static_cast<std::size_t>(total) * 2);
        const double cpu =
            renderHeldNotes(*processor, patch->notes, seconds, compare.empty() ? nullptr : &out);
        benchmark::DoNotOptimize(out.data());

        state.SetIterationTime(cpu);
        state.counters["cpu_per_audio_s"] = cpu / seconds;
        state.counters["target"] = patch->target;
        state.counters["voices"] = processor->instrument->getNumVoices();
        state.counters["factor"] = processor->getOversamplingFactor();
        if (!compare.empty())
        {
            // Aggregated reports drop labels: say it on stderr as well.
            label = compareWithReference(compare, patch->name, out);
            std::fprintf(stderr, "renderPatch/%s against %s: %s\n", patch->name, compare.c_str(),
                         label.c_str());
        }
        processor->releaseResources();
    }
    if (!label.empty())
        state.SetLabel(label);
}

double smallest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

double largest(const std::vector<double>& v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

const bool registered = []
{
    const int runs = static_cast<int>(benchEnvironmentNumber("ZEZI_BENCH_RUNS", 5.0, 1.0, 100.0));
    for (const auto& patch : benchPatches())
        benchmark::RegisterBenchmark(("renderPatch/" + std::string(patch.name)).c_str(), renderPatch, &patch)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(runs)
            ->DisplayAggregatesOnly(true)
            ->ComputeStatistics("min", smallest)
            ->ComputeStatistics("max", largest)
            ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
