// What an open editor costs: loads the built VST3 module as a DAW does, opens its editor in a window and
// reports the process's CPU seconds per second of wall time, first idle (the default patch, no notes), then
// while a patch plays; an audio thread of its own renders blocks at real-time pace in both, as a host's
// does. Run it on a display (scripts/bench editor runs it under the virtual one).
//
//   zezi-editor-idle MODULE PATCH [SECONDS]
//
// PATCH is a preset file (a state the plug-in wrote) to play in the second part; SECONDS the length of
// each measurement (default 20), after 3 s of settling. The audio thread's own CPU time is reported apart,
// and so is the host's own timer thread (started before the module loads; JUCE's hosting runs a 60 Hz
// parameter timer and its window's display timer on it), a fixed cost of this host. The rest (the editor,
// the plug-in's timer thread, the message thread, which serves host and plug-in alike) is the editor's
// share.
#include "MessagePump.h"
#include "PluginHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <sys/resource.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1.0e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1.0e-9 * static_cast<double>(t.tv_nsec);
}

juce::StringArray threadIds()
{
    juce::StringArray ids;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
        ids.add(task.getFileName());
    return ids;
}

// The threads of the host itself, by id: they are named in the report.
std::set<juce::String> hostThreads;

// CPU seconds per thread of this process, by thread name and id.
std::map<juce::String, double> threadSeconds()
{
    std::map<juce::String, double> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        const auto stat = task.getChildFile("stat").loadFileAsString();
        const int close = stat.lastIndexOfChar(')');
        if (close < 0)
            continue;
        const auto name = stat.substring(stat.indexOfChar('(') + 1, close) + " " + task.getFileName();
        const auto fields = juce::StringArray::fromTokens(stat.substring(close + 2), " ", "");
        // After the name: state is field 3, utime 14 and stime 15 of the whole line.
        if (fields.size() > 12)
            out[name] = (fields[11].getDoubleValue() + fields[12].getDoubleValue()) / tick;
    }
    return out;
}

// Runs the message loop for the given time, sleeping while nothing is waiting (no polling of our own).
void runMessageLoop(double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + 1000.0 * seconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::dispatchNextMessageOnSystemQueue(false);
}

const char* const audioThreadName = "bench audio";

// Renders blocks at the pace of the audio they make, holding a chord when asked to.
class AudioThread : public juce::Thread
{
public:
    AudioThread(juce::AudioPluginInstance& p, double rate, int block, bool playChord)
        : juce::Thread(audioThreadName), plugin(p), sampleRate(rate), blockSize(block), chord(playChord)
    {
    }

    void run() override
    {
        juce::AudioBuffer<float> buffer(juce::jmax(2, plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (const int note : {48, 55, 60, 63, 67})
            if (chord)
                midi.addEvent(juce::MidiMessage::noteOn(1, note, (juce::uint8)100), 0);
        const double blockMs = 1000.0 * blockSize / sampleRate;
        double next = juce::Time::getMillisecondCounterHiRes();
        while (!threadShouldExit())
        {
            const double before = threadCpuSeconds();
            buffer.clear();
            plugin.processBlock(buffer, midi);
            midi.clear();
            cpu.store(cpu.load() + threadCpuSeconds() - before);
            next += blockMs;
            const double wait = next - juce::Time::getMillisecondCounterHiRes();
            if (wait > 0.0)
                juce::Thread::sleep(static_cast<int>(wait));
        }
    }

    std::atomic<double> cpu{0.0};

private:
    juce::AudioPluginInstance& plugin;
    double sampleRate;
    int blockSize;
    bool chord;
};

struct Figures
{
    // The process, the audio thread (all of it, and inside processBlock), the host's timer thread.
    double process = 0.0, audio = 0.0, block = 0.0, host = 0.0;
    // What the rest of the process costs: the windows, their timers and the message thread.
    double rest() const { return process - audio - host; }
};

Figures measure(double seconds, const AudioThread& audio)
{
    const auto threadsBefore = threadSeconds();
    const double wallStart = juce::Time::getMillisecondCounterHiRes();
    const double cpuStart = processCpuSeconds();
    const double audioStart = audio.cpu.load();
    runMessageLoop(seconds);
    const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    Figures f;
    f.process = (processCpuSeconds() - cpuStart) / wall;
    f.block = (audio.cpu.load() - audioStart) / wall;
    const auto threadsAfter = threadSeconds();
    for (const auto& [name, after] : threadsAfter)
    {
        const auto before = threadsBefore.find(name);
        const double used = (after - (before != threadsBefore.end() ? before->second : 0.0)) / wall;
        const bool ofHost = hostThreads.count(name.fromLastOccurrenceOf(" ", false, false)) != 0;
        if (ofHost)
            f.host += used;
        if (name.startsWith(audioThreadName))
            f.audio += used;
        if (used >= 0.001)
            std::printf("    thread %-28s %.4f%s\n", name.toRawUTF8(), used, ofHost ? " (the host's)" : "");
    }
    return f;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: zezi-editor-idle MODULE PATCH [SECONDS]\n");
        return 2;
    }
    // As a DAW's main does: the plug-in's editor thread and ours share Xlib, and an X error (a request about
    // a window already gone) is not fatal to the host.
    XInitThreads();
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    const juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File module(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File patch(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    const double seconds = argc > 3 ? juce::jlimit(1.0, 600.0, juce::String(argv[3]).getDoubleValue()) : 20.0;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The host's timer thread starts before the module is loaded, so it is known apart from the module's.
    const auto before = threadIds();
    juce::Timer::callAfterDelay(1, [] {});
    zezi::host::MessagePump::runFor(50);
    for (const auto& id : threadIds())
        if (!before.contains(id))
            hostThreads.insert(id);

    try
    {
        zezi::host::PluginHost host(module, sampleRate, blockSize);
        auto& plugin = host.instance();
        plugin.prepareToPlay(sampleRate, blockSize);

        juce::Component window;
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
        if (editor == nullptr)
            throw std::runtime_error("the module opens no editor");
        window.setOpaque(true);
        window.setSize(editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible(*editor);
        window.addToDesktop(0);
        window.setVisible(true);

        const auto report = [](const Figures& f)
        {
            std::printf(
                "  process CPU s per s %.4f: the audio thread %.4f (processBlock %.4f), the host's timer "
                "thread %.4f, the rest %.4f\n",
                f.process, f.audio, f.block, f.host, f.rest());
        };
        {
            AudioThread audio(plugin, sampleRate, blockSize, false);
            audio.startThread();
            runMessageLoop(3.0);
            std::printf("editor %dx%d, idle: default patch, no notes, %d-sample blocks (%.0f s):\n",
                        editor->getWidth(), editor->getHeight(), blockSize, seconds);
            report(measure(seconds, audio));
            audio.stopThread(2000);
        }

        const auto state = juce::parseXML(patch);
        if (state == nullptr)
            throw std::runtime_error(("not a state file: " + patch.getFullPathName()).toStdString());
        host.loadStateAndSettle(*state, 2000);
        AudioThread audio(plugin, sampleRate, blockSize, true);
        audio.startThread();
        runMessageLoop(3.0);
        std::printf("playing %s: 5 notes held (%.0f s):\n", patch.getFileNameWithoutExtension().toRawUTF8(),
                    seconds);
        report(measure(seconds, audio));
        audio.stopThread(2000);

        window.removeChildComponent(editor.get());
        window.removeFromDesktop();
        editor.reset();
        zezi::host::MessagePump::runFor(100);
        plugin.releaseResources();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "zezi-editor-idle: %s\n", e.what());
        return 1;
    }
    return 0;
}
