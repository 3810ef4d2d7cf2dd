// One-off steps while a patch plays: what the blocks right after each cost against the blocks before it.
// "Solar Wire" (a tape delay and a reverb in its row) holds a chord in 64-sample blocks at 48 kHz; between
// two blocks this thread, standing for the message thread or the host, adds an effect, restores the row,
// restores another patch's state, loads a tuning, starts the transport, resets the processor, changes the
// "OnlineQuality" option or starts another chord. Each step is printed with the median block of the 64 before
// it and the costliest of the 16 after it, as block time / block duration (each block's least over the
// renders). Under callgrind (scripts/bench deferred-instructions) each block is dumped alone, named by its
// step (BlockCollection.h).
//
//   ZEZI_BENCH_RUNS=N   renders; each block's least time counts (default 3)
#include "BenchPatches.h"
#include "BlockCollection.h"

#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMTuningManager.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace zezi::bench;

// At 48 kHz a block lasts 1.33 ms, short enough for a one-off cost to stand out instead of being
// spread over many samples. The 64 blocks before a step cover about 85 ms, the 16 after it about
// 21 ms.
constexpr int blockSize = 64;
constexpr int blocksBefore = 64;
constexpr int blocksAfter = 16;

// Stands in for the host's transport. The fields are plain because the steps and render() change
// them between blocks, on the thread that calls processBlock.
struct PlayingHead : juce::AudioPlayHead
{
    bool playing = false;
    std::int64_t position = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setTimeInSamples(position);
        info.setBpm(120.0);
        return info;
    }
};

// One disturbance between two blocks. The name labels both the printed row and the callgrind part.
// apply returns an error text, empty on success, and may fill the MIDI buffer, which the next
// block then receives.
struct Step
{
    const char* name;
    std::function<std::string(ZeziAudioProcessor&, PlayingHead&, juce::MidiBuffer&)> apply;
};

juce::MidiBuffer chord(int root)
{
    juce::MidiBuffer midi;
    // Eight notes over two octaves, all at the block's first sample: root 48 gives 48 to 72.
    for (int offset : {0, 4, 7, 11, 14, 17, 21, 24})
        midi.addEvent(juce::MidiMessage::noteOn(1, root + offset, (juce::uint8)100), 0);
    return midi;
}

// The order matters, since all steps act on one processor in turn and each meets what the earlier
// ones left. The row that is restored already holds the added tape delay, and the steps after
// "state restored" run on the patch loaded there.
std::vector<Step> steps(const juce::File& scale)
{
    return {
        {"notes started",
         [](ZeziAudioProcessor&, PlayingHead&, juce::MidiBuffer& midi)
         {
             midi = chord(50);
             return std::string();
         }},
        {"effect added",
         [](ZeziAudioProcessor& p, PlayingHead&, juce::MidiBuffer&)
         {
             p.effectRow->addEffectOfType(EffectTypeTable::tapeDelay);
             return std::string();
         }},
        {"row restored",
         [](ZeziAudioProcessor& p, PlayingHead&, juce::MidiBuffer&)
         {
             // The row is written out and read straight back, so its contents are meant to stay
             // the same and the cost is that of restoring.
             juce::XmlElement root("ZARNSETTINGS");
             p.effectRow->writeToXml(root);
             p.effectRow->restoreFromXml(root, -1);
             return std::string();
         }},
        {"state restored",
         [](ZeziAudioProcessor& p, PlayingHead&, juce::MidiBuffer& midi)
         {
             midi = chord(45);
             return loadPatch(p, bankFolder() / "Pad/Kelp Forest.qmp");
         }},
        {"tuning loaded",
         [scale](ZeziAudioProcessor& p, PlayingHead&, juce::MidiBuffer&)
         {
             return p.tuningManager->loadTuningFile(scale) ? std::string()
                                                           : std::string("the scale did not load");
         }},
        {"transport started",
         [](ZeziAudioProcessor&, PlayingHead& head, juce::MidiBuffer&)
         {
             // From here render() moves the position on by a block each time: the first block
             // after the step sees 0, the next 64.
             head.playing = true;
             head.position = 0;
             return std::string();
         }},
        {"processor reset",
         [](ZeziAudioProcessor& p, PlayingHead&, juce::MidiBuffer& midi)
         {
             // The chord is queued after the reset, so the blocks measured next have notes to
             // start.
             p.reset();
             midi = chord(48);
             return std::string();
         }},
        {"quality changed",
         [](ZeziAudioProcessor& p, PlayingHead&, juce::MidiBuffer& midi)
         {
             // As the option's menu does it; the voices stop at the change, and a chord starts with it.
             auto& settings = p.modulationManager->getGlobalSettings();
             auto& quality = settings.getOnlineQualityParameter();
             quality.setValue(quality.getValueForItemText("2x"));
             settings.applyOversampling();
             midi = chord(45);
             // Checked because a setting that did not reach the processor would leave this step
             // measuring nothing.
             return p.onlineOversampling.load() == 2 ? std::string()
                                                     : std::string("the quality did not change");
         }},
    };
}

// One block's record. The ratio is CPU time over the block's duration, so 1 would use up all the
// time there is; 0.1 ms of work in a 1.33 ms block gives 0.075.
struct StepBlock
{
    size_t step;
    bool after;
    double ratio;
};

// Each render starts from a fresh processor and runs the same sequence, so a given index means the
// same block in every render. leastOverRenders relies on that when it combines them. Eight steps
// of 80 blocks make 640 entries.
std::vector<StepBlock> renderOnce(const std::vector<Step>& all, std::string& error)
{
    ZeziAudioProcessor processor;
    if (error = loadPatch(processor, bankFolder() / "Lead/Solar Wire.qmp"); !error.empty())
        return {};
    PlayingHead head;
    processor.setPlayHead(&head);
    processor.prepareToPlay(benchSampleRate, blockSize);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi = chord(48);
    std::vector<StepBlock> blocks;
    std::int64_t start = 0;
    const auto render = [&](size_t step, bool after)
    {
        buffer.clear();
        const double before = threadCpuSeconds();
        startCollecting();
        processor.processBlock(buffer, midi);
        stopCollecting(blockSize, start, std::string(all[step].name) + (after ? " (after)" : " (before)"));
        blocks.push_back({step, after, (threadCpuSeconds() - before) * benchSampleRate / blockSize});
        // Queued notes go to one block only. Whatever a step puts in here is played by the first
        // block after it.
        midi.clear();
        start += blockSize;
        head.position += head.playing ? blockSize : 0;
    };
    for (size_t s = 0; s < all.size(); ++s)
    {
        for (int k = 0; k < blocksBefore; ++k)
            render(s, false);
        // The step itself runs outside the clock and the collection; only what it leaves for the
        // following blocks to do is measured.
        if (error = all[s].apply(processor, head, midi); !error.empty())
            return {};
        for (int k = 0; k < blocksAfter; ++k)
            render(s, true);
    }
    // The head is declared after the processor and so is destroyed before it; the pointer is taken
    // back first.
    processor.setPlayHead(nullptr);
    processor.releaseResources();
    return blocks;
}

void deferredSteps(benchmark::State& state)
{
    useScratchHome();
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const int renders = static_cast<int>(benchEnvironmentNumber("ZEZI_BENCH_RUNS", 3.0, 1.0, 20.0));
    // The file is deleted with this object, which must therefore outlive all renders, as each one
    // loads the scale again.
    const juce::TemporaryFile scaleFile(".scl");
    // A Scala file: a description, the number of notes, then one pitch per line. The four decimals
    // matter, since a value with a point is read as cents and one without as a ratio. The lines
    // run from 63.1579 to 1200.0000.
    scaleFile.getFile().replaceWithText("19 equal divisions of the octave\n19\n" +
                                        []
                                        {
                                            juce::String lines;
                                            for (int k = 1; k <= 19; ++k)
                                                lines << juce::String(1200.0 * k / 19.0, 4) << "\n";
                                            return lines;
                                        }());
    const auto all = steps(scaleFile.getFile());

    for (auto _ : state)
    {
        std::vector<StepBlock> blocks;
        std::string error;
        // The merge does nothing because step and after are equal in all renders; only the ratio
        // differs, and that is already reduced to its least.
        const double renderSeconds = leastOverRenders(
            renders, blockSize, benchSampleRate, blocks, error,
            [&](std::string& e) { return renderOnce(all, e); }, [](StepBlock&, const StepBlock&) {});
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        // The benchmark's own time is the mean CPU time of a whole render. A spike in a single
        // block shows only in the table printed below.
        state.SetIterationTime(renderSeconds);

        std::printf(
            "deferredSteps: Solar Wire at %d samples, block time / duration, each block's least over %d "
            "renders\n",
            blockSize, renders);
        for (size_t s = 0; s < all.size(); ++s)
        {
            std::vector<double> before, after;
            for (const auto& b : blocks)
                if (b.step == s)
                    (b.after ? after : before).push_back(b.ratio);
            // Puts the value of rank 32 of 64, the upper of the two middle ones, in its place.
            // This reorders before, but after keeps its order, so its front is still the block
            // right after the step.
            std::nth_element(before.begin(), before.begin() + (std::ptrdiff_t)before.size() / 2,
                             before.end());
            const double median = before[before.size() / 2];
            const double first = after.front();
            const double worst = *std::max_element(after.begin(), after.end());
            // The last figure is the one to watch: a median of 0.05 and a costliest block of 0.20
            // print as 4.0 x.
            std::printf("  %-18s median before %.4f  first after %.4f  costliest after %.4f  (%.1f x)\n",
                        all[s].name, median, first, worst, worst / median);
        }
        std::fflush(stdout);
    }
}

// Runs before main, so the benchmark is known by the time the library looks for it. One iteration
// is enough because the repeats are made inside, by leastOverRenders.
const bool registered = []
{
    benchmark::RegisterBenchmark("deferredSteps", deferredSteps)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
