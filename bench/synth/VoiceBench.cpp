// What one synthesizer voice costs: a frame at unison 1 and 8 (both sections on), per voice sample and
// per host sample at 1x and 8x, and the cost of building a voice and of a change of the oversampled rate
// (every voice holds 2 x 8 x 26 oscillator kinds).
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziVoice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
namespace I = ZeziParameterIndex;

// The processor opens its options file; keep the user's own out of reach.
void useScratchHome()
{
    static const bool done = []
    {
        const std::string home = "/tmp/zezi-voice-bench-" + std::to_string(getpid());
        juce::File(home + "/.config").createDirectory();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        return true;
    }();
    (void)done;
}

void setItem(ZeziAudioProcessor& p, int index, int item, int items)
{
    p.getParameterByIndex(index)->setValue(static_cast<float>(item) / static_cast<float>(items - 1));
}

// A held note on voice 0 of a processor at 48 kHz times the factor, both sections at the unison count.
std::unique_ptr<ZeziAudioProcessor> playingProcessor(int unison, int factor)
{
    auto p = std::make_unique<ZeziAudioProcessor>();
    p->onlineOversampling = factor;
    p->prepareToPlay(48000.0, 256);
    setItem(*p, I::osc2Enable, 1, 2);
    setItem(*p, I::osc1UniNum, unison - 1, 8);
    setItem(*p, I::osc2UniNum, unison - 1, 8);
    p->getParameterByIndex(I::osc1UniTune)->setValue(0.5f);
    p->getParameterByIndex(I::osc2UniTune)->setValue(0.5f);
    setItem(*p, I::mixMode, 3, 8);
    // The Master ADSR hands its attack to the note: the shortest one.
    p->getParameterByIndex(I::attack)->setScaledValueClamped(0.002f, true);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    p->processBlock(buffer, midi);
    return p;
}

void voiceFrames(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juce;
    const int unison = static_cast<int>(state.range(0));
    const int factor = static_cast<int>(state.range(1));
    auto p = playingProcessor(unison, factor);
    auto* voice = dynamic_cast<ZeziVoice*>(p->instrument->getVoice(0));
    constexpr int hostSamples = 64;
    const int voiceSamples = hostSamples * factor;
    const juce::ScopedNoDenormals noDenormals;
    for (auto _ : state)
        for (int n = 0; n < voiceSamples; ++n)
        {
            const auto frame = voice->renderNextFrame();
            benchmark::DoNotOptimize(frame);
        }
    state.SetItemsProcessed(state.iterations() * voiceSamples);
    state.counters["ns/voice sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * voiceSamples),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns/host sample"] =
        benchmark::Counter(static_cast<double>(state.iterations() * hostSamples),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void voiceConstruction(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juce;
    ZeziAudioProcessor p;
    p.prepareToPlay(48000.0, 256);
    for (auto _ : state)
    {
        auto voice = std::make_unique<ZeziVoice>(p, 5);
        benchmark::DoNotOptimize(voice.get());
    }
    state.SetLabel(std::to_string(sizeof(ZeziVoice) / 1024) + " KiB per voice");
}

void oversampledRateChange(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juce;
    ZeziAudioProcessor p; // four voices
    p.prepareToPlay(48000.0, 256);
    bool high = false;
    for (auto _ : state)
    {
        high = !high;
        p.oversampledDomain->spu(high ? 384000.0 : 48000.0);
    }
    state.SetLabel("4 voices");
}
} // namespace

BENCHMARK(voiceFrames)->ArgNames({"unison", "factor"})->ArgsProduct({{1, 8}, {1, 8}});
BENCHMARK(voiceConstruction)->Unit(benchmark::kMicrosecond);
BENCHMARK(oversampledRateChange)->Unit(benchmark::kMicrosecond);
