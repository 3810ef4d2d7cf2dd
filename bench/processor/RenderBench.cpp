// The synthesizer's block callback with no note sounding: the output chain, the clocks and the
// parameter passes that every block pays for.
#include "processor/ZeziAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// The processor opens its options file; keep the user's own out of reach.
void useScratchHome()
{
    static const bool done = []
    {
        const std::string home = "/tmp/zezi-bench-" + std::to_string(getpid());
        juce::File(home + "/.config").createDirectory();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        return true;
    }();
    (void)done;
}

void emptyRenderPath(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juce;
    const int blockSize = static_cast<int>(state.range(0));
    ZeziAudioProcessor processor;
    processor.onlineOversampling = static_cast<int>(state.range(1));
    processor.prepareToPlay(48000.0, blockSize);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    state.SetItemsProcessed(state.iterations() * blockSize);
    state.counters["ns/sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * blockSize),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(emptyRenderPath)->ArgNames({"block", "factor"})->ArgsProduct({{64, 256, 1024}, {1, 4}});
