/*
 * Loads plug-in states into a processor, renders held notes through it and measures the CPU time,
 * for the render benchmarks to share. The usual order is useScratchHome before a processor exists,
 * then loadPatch, then renderHeldNotes, which prepares the processor itself. Environment variables
 * choose the folders and numbers, and an empty value counts as unset. Failures come back as text
 * instead of exceptions, so a caller can hand them to the benchmark's error report. A render can
 * also be kept and compared with one stored by an earlier run.
 */
#include "BenchPatches.h"

#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/ZeziAudioProcessor.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <unistd.h>

namespace zezi::bench
{
namespace
{
// MIDI 36, 39, ... 81: sixteen notes a minor third apart.
std::vector<int> heldNotes()
{
    std::vector<int> notes;
    for (int note = 36; note <= 81; note += 3)
        notes.push_back(note);
    return notes;
}
} // namespace

const std::vector<BenchPatch>& benchPatches()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // A target of 0.026 means 2.6 % of one core; D renders with no note held.
    static const std::vector<BenchPatch> patches = {
        {"A", heldNotes(), 0.026},
        {"B", heldNotes(), 0.20},
        {"C", heldNotes(), 0.15},
        {"D", {}, 0.0025},
    };
    return patches;
}

std::filesystem::path patchFolder()
{
    if (const char* folder = std::getenv("ZEZI_BENCH_PATCHES"); folder != nullptr && *folder != '\0')
        return folder;
    // The path is taken from where this source was compiled: two steps up from
    // bench/render/BenchPatches.cpp is bench. The source tree must still be there when the program
    // runs.
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "patches";
}

std::filesystem::path bankFolder()
{
    if (const char* folder = std::getenv("ZEZI_BENCH_BANK"); folder != nullptr && *folder != '\0')
        return folder;
    return ZEZI_BANK_PATCHES_DIR;
}

void useScratchHome()
{
    // The static's initialiser runs once, however often this is called. The process id in the path
    // keeps benchmarks running at the same time apart.
    static const bool done = []
    {
        const std::string home = "/tmp/zezi-bench-" + std::to_string(getpid());
        juce::File(home + "/.config").createDirectory();
        juce::File(home + "/.local/share").createDirectory();
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        return true;
    }();
    (void)done;
}

std::string loadPatch(ZeziAudioProcessor& processor, const std::filesystem::path& file)
{
    const juce::File source(file.string());
    if (!source.existsAsFile())
        return "no patch file " + file.string();
    const auto xml = juce::XmlDocument::parse(source);
    // The null test comes first because the tag check needs a parsed document.
    if (xml == nullptr || !processor.isStateTagValid(*xml))
        return "not a state of this plug-in: " + file.string();

    // Offline, the restore finishes on this (the message) thread before it returns.
    const bool wasOffline = processor.isNonRealtime();
    processor.setNonRealtime(true);
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(*xml, chunk);
    processor.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    // The callbacks are called by hand, since this thread does not return to a message loop before
    // the render. A timer that is not running has nothing waiting and is skipped.
    auto& settings = processor.modulationManager->getGlobalSettings();
    for (const int timer : {QMGlobalSettingsManager::applyTimer, QMGlobalSettingsManager::resetTuningTimer})
        if (settings.isTimerRunning(timer))
            settings.timerCallback(timer);
    // The earlier mode returns before the render, so the render does not run as an offline one by
    // accident. The error returns above happen before the mode is changed.
    processor.setNonRealtime(wasOffline);
    // A restore still pending would make the figures those of a half-loaded patch.
    if (processor.getPendingRestores() != 0)
        return "the restore of " + file.string() + " did not finish";
    return {};
}

double benchEnvironmentNumber(const char* name, double fallback, double lo, double hi)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The whole text must be a finite number: "4s", "nan" and "inf" give the fallback, while a
    // number outside the range is clamped, so "900" with a top of 600 gives 600.
    return end != text && *end == '\0' && std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}

double renderHeldNotes(ZeziAudioProcessor& processor, const std::vector<int>& notes, double seconds,
                       std::vector<float>* out)
{
    const auto total = static_cast<juce::int64>(std::llround(seconds * benchSampleRate));
    processor.prepareToPlay(benchSampleRate, benchBlockSize);
    juce::AudioBuffer<float> buffer(2, benchBlockSize);
    juce::MidiBuffer midi;
    for (const int note : notes)
        midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);

    // The clock starts after prepareToPlay and the note events, so set-up is left out.
    const double start = threadCpuSeconds();
    for (juce::int64 done = 0; done < total;)
    {
        // The last block may be short: one second is 48000 samples, 93 full blocks and one of 384.
        const int n = static_cast<int>(std::min<juce::int64>(benchBlockSize, total - done));
        // The view borrows the channels of buffer, so a shorter block needs no new sample memory.
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, n);
        view.clear();
        processor.processBlock(view, midi);
        // The note-ons belong to the first block only; left in, they would start the chord again
        // in every block.
        midi.clear();
        if (out != nullptr)
            for (int i = 0; i < n; ++i)
            {
                out->push_back(view.getSample(0, i));
                out->push_back(view.getSample(1, i));
            }
        done += n;
    }
    return threadCpuSeconds() - start;
}

double threadCpuSeconds()
{
    timespec t{};
    // The thread's own clock leaves out waiting and the work of other threads. Both readings of a
    // difference must be taken on the same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}
std::string compareFolder()
{
    const char* folder = std::getenv("ZEZI_BENCH_COMPARE_DIR");
    return folder != nullptr ? folder : "";
}

std::string compareWithReference(const std::string& folder, const char* name, const std::vector<float>& out)
{
    const juce::File file(juce::File(folder).getChildFile(juce::String(name) + ".f32"));
    // The first run with a new folder only records, so make it with the code that is to serve as
    // the reference.
    if (!file.existsAsFile())
    {
        juce::File(folder).createDirectory();
        std::ofstream stream(file.getFullPathName().toStdString(), std::ios::binary);
        stream.write(reinterpret_cast<const char*>(out.data()),
                     static_cast<std::streamsize>(out.size() * sizeof(float)));
        return stream ? "reference written" : "cannot write " + file.getFullPathName().toStdString();
    }

    // One element more than needed lets a longer file show itself: for 1000 samples up to 4004
    // bytes are read, and anything but 4000 is a length mismatch.
    std::vector<float> reference(out.size() + 1);
    std::ifstream stream(file.getFullPathName().toStdString(), std::ios::binary);
    stream.read(reinterpret_cast<char*>(reference.data()),
                static_cast<std::streamsize>(reference.size() * sizeof(float)));
    if (static_cast<std::size_t>(stream.gcount()) != out.size() * sizeof(float))
        return "reference length differs";
    double largest = 0.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != reference[i])
        {
            ++differing;
            largest = std::max(largest, std::abs(static_cast<double>(out[i]) - reference[i]));
        }
    if (differing == 0)
        return "bit-exact";
    char text[96];
    std::snprintf(text, sizeof text, "%zu samples differ, max |diff| %.3g", differing, largest);
    return text;
}

} // namespace zezi::bench
