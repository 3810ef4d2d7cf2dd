// CPU seconds per second of audio for every patch of the factory bank: each repetition builds a fresh
// processor, loads the preset file, holds eight notes and renders at 48 kHz in 512-sample blocks through
// processBlock. The time is this thread's CPU time over the render alone (cpu_per_audio_s).
//
//   ZEZI_BENCH_RUNS=N          repetitions per patch (default 3)
//   ZEZI_BENCH_SECONDS=S       seconds of audio per repetition (default 4)
//   ZEZI_BENCH_BANK=DIR        the bank's patch folder (default plugin/resources/presets/ZEZI/Presets)
#include "BenchPatches.h"

#include "processor/ZeziAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace zezi::bench;

// The chord the render benchmark holds: two octaves of a major-seventh voicing from C2.
const std::vector<int> heldChord{36, 43, 48, 55, 60, 64, 67, 72};

void renderBankPatch(benchmark::State& state, const std::filesystem::path& file)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const double seconds = benchEnvironmentNumber("ZEZI_BENCH_SECONDS", 4.0, 0.1, 600.0);
    for (auto _ : state)
    {
        auto processor = std::make_unique<ZeziAudioProcessor>();
        if (const auto error = loadPatch(*processor, file); !error.empty())
        {
            state.SkipWithError(error.c_str());
            break;
        }
        const double cpu = renderHeldNotes(*processor, heldChord, seconds);
        state.SetIterationTime(cpu);
        state.counters["cpu_per_audio_s"] = cpu / seconds;
        state.counters["factor"] = processor->getOversamplingFactor();
        processor->releaseResources();
    }
}

const bool registered = []
{
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bankFolder(), error))
        if (entry.is_regular_file() && entry.path().extension() == ".qmp")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    const int runs = static_cast<int>(benchEnvironmentNumber("ZEZI_BENCH_RUNS", 3.0, 1.0, 100.0));
    for (const auto& file : files)
        benchmark::RegisterBenchmark(("renderBank/" + file.stem().string()).c_str(), renderBankPatch, file)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(runs)
            ->DisplayAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
