// Memory and start-up of one instance with the default patch, and what one voice costs. Run it alone, so
// that the instance is the first of the process and pays the one-time costs a host would see:
//
//   zezi-bench --benchmark_filter=instanceFootprint
//
// create_ms and prepare_ms are wall-clock times of the constructor and of prepareToPlay (48 kHz, 512);
// rss_MB and heap_MB are what the process's resident size and the heap in use grew by for the instance,
// after one second of a held note; process_rss_MB is the whole process then. voice_heap_kB and
// voice_rss_kB are the growth per voice from 4 to 16 voices.
#include "BenchPatches.h"

#include "processor/ZeziAudioProcessor.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziVoice.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <malloc.h>
#include <memory>

namespace
{
using namespace zezi::bench;

constexpr double megabyte = 1024.0 * 1024.0;

double residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double heapBytes()
{
    const auto info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void instanceFootprint(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juceInit;
    for (auto _ : state)
    {
        const double rss0 = residentBytes();
        const double heap0 = heapBytes();
        const auto created = std::chrono::steady_clock::now();
        auto processor = std::make_unique<ZeziAudioProcessor>();
        const double createMs = millisecondsSince(created);
        const auto prepared = std::chrono::steady_clock::now();
        processor->prepareToPlay(48000.0, 512);
        const double prepareMs = millisecondsSince(prepared);

        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
        for (int block = 0; block < 94; ++block)
        {
            processor->processBlock(buffer, midi);
            midi.clear();
        }
        const double rss1 = residentBytes();
        const double heap1 = heapBytes();

        const int before = processor->instrument->getNumVoices();
        processor->setVoiceMode(16, false);
        const int added = processor->instrument->getNumVoices() - before;
        const double rss2 = residentBytes();
        const double heap2 = heapBytes();

        state.counters["create_ms"] = createMs;
        state.counters["prepare_ms"] = prepareMs;
        state.counters["rss_MB"] = (rss1 - rss0) / megabyte;
        state.counters["heap_MB"] = (heap1 - heap0) / megabyte;
        state.counters["process_rss_MB"] = rss1 / megabyte;
        state.counters["voices_at_start"] = before;
        if (added > 0)
        {
            state.counters["voice_heap_kB"] = (heap2 - heap1) / added / 1024.0;
            state.counters["voice_rss_kB"] = (rss2 - rss1) / added / 1024.0;
        }
        state.counters["sizeof_voice_kB"] = static_cast<double>(sizeof(ZeziVoice)) / 1024.0;
        processor->releaseResources();
    }
}
} // namespace

BENCHMARK(instanceFootprint)->Iterations(1)->Unit(benchmark::kMillisecond);
