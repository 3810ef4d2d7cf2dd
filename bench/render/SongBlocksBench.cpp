// Block times of a dense song: thirteen instances, each with its factory patch and its own part of the
// song (SongSequence), render side by side in blocks of 32 and 64 samples at 48 kHz. Each instance's
// processBlock is timed alone (this thread's CPU time) and set against the block's duration; the figures
// are the mean, the 99th and 99.9th percentiles and the maximum, over the instances' blocks and over the
// song's blocks (all instances summed). The costliest blocks are listed with their part and position.
//
//   ZEZI_BENCH_SECONDS=S   seconds of song (default 32: about 2000 notes)
//   ZEZI_BENCH_RUNS=N      renders; each block's least time counts (default 3)
//   ZEZI_BENCH_SEED=N      the song's seed (default 1)
//   ZEZI_BENCH_BANK=DIR    the bank's patch folder
//   ZEZI_BENCH_PARTS=A,B   only the parts whose patch path holds one of these words
//
// Under callgrind (scripts/bench song-instructions) each instance's processBlock is collected alone
// (BlockCollection.h): instruction counts per block, which do not depend on the machine's load.
#include "BenchPatches.h"
#include "BlockCollection.h"
#include "SongSequence.h"

#include "processor/ZeziAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{
using namespace zezi::bench;

struct BlockFigures
{
    double mean = 0.0, p99 = 0.0, p999 = 0.0, max = 0.0;
};

// Ratios of block time to block duration.
BlockFigures figuresOf(std::vector<double> ratios)
{
    BlockFigures f;
    if (ratios.empty())
        return f;
    f.mean = std::accumulate(ratios.begin(), ratios.end(), 0.0) / static_cast<double>(ratios.size());
    std::sort(ratios.begin(), ratios.end());
    const auto rank = [&](double q)
    {
        const auto i = static_cast<size_t>(std::ceil(q * static_cast<double>(ratios.size())));
        return ratios[std::clamp<size_t>(i, 1, ratios.size()) - 1];
    };
    f.p99 = rank(0.99);
    f.p999 = rank(0.999);
    f.max = ratios.back();
    return f;
}

void printFigures(const char* what, const BlockFigures& f)
{
    std::printf("  %-22s mean %.4f  p99 %.4f  p99.9 %.4f  max %.4f  p99.9/mean %.2f\n", what, f.mean, f.p99,
                f.p999, f.max, f.mean > 0.0 ? f.p999 / f.mean : 0.0);
}

// The song's parts whose patch path holds one of ZEZI_BENCH_PARTS's comma-separated words (all without it).
std::vector<SongPart> chosenParts(std::vector<SongPart> song)
{
    const juce::String words(std::getenv("ZEZI_BENCH_PARTS"));
    if (words.isEmpty())
        return song;
    const auto wanted = juce::StringArray::fromTokens(words, ",", "");
    std::erase_if(song,
                  [&](const SongPart& part)
                  {
                      return std::none_of(wanted.begin(), wanted.end(),
                                          [&](const juce::String& w)
                                          { return juce::String(part.patch).containsIgnoreCase(w.trim()); });
                  });
    return song;
}

// Page faults this thread has taken: a block that touches memory for the first time faults.
long threadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct TimedBlock
{
    double ratio;
    size_t part;
    std::int64_t start;
    int events;
    long faults;
};

// One render of the song by fresh instances: every instance's blocks, block by block.
std::vector<TimedBlock> renderOnce(const std::vector<SongPart>& song, int blockSize, std::int64_t length,
                                   std::string& error)
{
    std::vector<std::unique_ptr<ZeziAudioProcessor>> instances;
    for (const auto& part : song)
    {
        auto processor = std::make_unique<ZeziAudioProcessor>();
        if (error = loadPatch(*processor, bankFolder() / part.patch); !error.empty())
            return {};
        processor->prepareToPlay(benchSampleRate, blockSize);
        instances.push_back(std::move(processor));
    }

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    std::vector<size_t> cursor(song.size(), 0);
    std::vector<TimedBlock> blocks;
    blocks.reserve(song.size() * static_cast<size_t>(length / blockSize + 1));
    for (std::int64_t start = 0; start < length; start += blockSize)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(blockSize, length - start));
        const double duration = n / benchSampleRate;
        for (size_t i = 0; i < song.size(); ++i)
        {
            midi.clear();
            const auto& events = song[i].events;
            int count = 0;
            for (; cursor[i] < events.size() && events[cursor[i]].sample < start + n; ++cursor[i], ++count)
                midi.addEvent(events[cursor[i]].message, static_cast<int>(events[cursor[i]].sample - start));
            juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
            view.clear();
            const long faultsBefore = threadPageFaults();
            const double before = threadCpuSeconds();
            startCollecting();
            instances[i]->processBlock(view, midi);
            stopCollecting(blockSize, start, song[i].patch);
            const double after = threadCpuSeconds();
            blocks.push_back(
                {(after - before) / duration, i, start, count, threadPageFaults() - faultsBefore});
        }
    }
    for (auto& instance : instances)
        instance->releaseResources();
    return blocks;
}

void renderSong(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const int blockSize = static_cast<int>(state.range(0));
    const double seconds = benchEnvironmentNumber("ZEZI_BENCH_SECONDS", 32.0, 1.0, 600.0);
    const int renders = static_cast<int>(benchEnvironmentNumber("ZEZI_BENCH_RUNS", 3.0, 1.0, 20.0));
    const auto seed = static_cast<std::uint32_t>(benchEnvironmentNumber("ZEZI_BENCH_SEED", 1.0, 0.0, 1.0e9));
    const auto song = chosenParts(makeSong(seconds, benchSampleRate, seed));
    const auto length = static_cast<std::int64_t>(std::llround(seconds * benchSampleRate));

    if (song.empty())
    {
        state.SkipWithError("ZEZI_BENCH_PARTS names no part of the song");
        return;
    }

    for (auto _ : state)
    {
        std::vector<TimedBlock> blocks;
        std::string error;
        const double renderSeconds = leastOverRenders(
            renders, blockSize, benchSampleRate, blocks, error,
            [&](std::string& e) { return renderOnce(song, blockSize, length, e); },
            [](TimedBlock& kept, const TimedBlock& fresh)
            { kept.faults = std::max(kept.faults, fresh.faults); });
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(renderSeconds);

        std::vector<double> ratios(blocks.size()), sums;
        std::transform(blocks.begin(), blocks.end(), ratios.begin(),
                       [](const TimedBlock& b) { return b.ratio; });
        for (size_t k = 0; k < blocks.size(); k += song.size())
            sums.push_back(std::accumulate(ratios.begin() + (std::ptrdiff_t)k,
                                           ratios.begin() + (std::ptrdiff_t)(k + song.size()), 0.0));
        const auto each = figuresOf(ratios);
        const auto all = figuresOf(sums);
        std::printf("songBlocks/%d: %zu parts, %d notes, %.1f s, each block's least CPU time over %d renders "
                    "against its duration:\n",
                    blockSize, song.size(), countNotes(song), seconds, renders);
        printFigures("one instance's block", each);
        printFigures("the song's block (sum)", all);
        std::printf("  blocks of one instance above 0.1: %zd of %zu\n",
                    std::count_if(ratios.begin(), ratios.end(), [](double r) { return r > 0.1; }),
                    ratios.size());

        std::printf(
            "  blocks that took page faults in a render: %zd (%ld faults)\n",
            std::count_if(blocks.begin(), blocks.end(), [](const TimedBlock& b) { return b.faults > 0; }),
            std::accumulate(blocks.begin(), blocks.end(), 0L,
                            [](long sum, const TimedBlock& b) { return sum + b.faults; }));
        std::printf("  per part: p99.9 / max / mean, p99.9 / its own mean\n");
        for (size_t i = 0; i < song.size(); ++i)
        {
            std::vector<double> own;
            for (const auto& b : blocks)
                if (b.part == i)
                    own.push_back(b.ratio);
            const auto f = figuresOf(own);
            std::printf("    %-38s %.4f / %.4f / %.4f, %.2f\n", song[i].patch.c_str(), f.p999, f.max, f.mean,
                        f.mean > 0.0 ? f.p999 / f.mean : 0.0);
        }
        std::sort(blocks.begin(), blocks.end(),
                  [](const TimedBlock& a, const TimedBlock& b) { return a.ratio > b.ratio; });
        std::printf("  costliest blocks of one instance:\n");
        for (size_t k = 0; k < std::min<size_t>(15, blocks.size()); ++k)
            std::printf("    %.4f  %-38s at %8.3f s, %d events, %ld page faults\n", blocks[k].ratio,
                        song[blocks[k].part].patch.c_str(),
                        static_cast<double>(blocks[k].start) / benchSampleRate, blocks[k].events,
                        blocks[k].faults);
        std::fflush(stdout);

        state.counters["mean"] = each.mean;
        state.counters["p99"] = each.p99;
        state.counters["p999"] = each.p999;
        state.counters["max"] = each.max;
        state.counters["song_mean"] = all.mean;
        state.counters["song_p999"] = all.p999;
        state.counters["song_max"] = all.max;
    }
}

const bool registered = []
{
    benchmark::RegisterBenchmark("songBlocks", renderSong)
        ->Arg(32)
        ->Arg(64)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
