// zezi-bank: builds the factory bank from its readable sources through the built plug-in module, checks
// that the committed files are what it builds, renders a preset's phrase, plays a demo of several presets
// and measures the bank.
#include "BankBuilder.h"
#include "BankCheck.h"
#include "BankMeasure.h"
#include "BankRender.h"
#include "HostError.h"
#include "OutputFile.h"
#include "RenderSession.h"
#include "WavWriter.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <algorithm>
#include <cstdint>
#include <dlfcn.h>
#include <map>
#include <set>
#include <stdexcept>

namespace
{
using namespace zezi::bank;

// Goes to stdout for --help and to stderr after a usage fault. Its figures are copies: the 3 s
// default sits as a literal in runRender, the 15 s one in demoMaxTailSeconds, so change text and
// code together.
const char* const usageText = R"(usage: zezi-bank <command> --module PATH [options]

commands:
  build SOURCES BANK         build the bank from SOURCES (patches/, rows/, modulators/) into BANK
  check SOURCES BANK         build into memory and compare with the files in BANK; lists every difference
  render PRESET OUT.wav      play the phrase of the preset's category (its bank folder) into a WAV file
  demo OUT.wav PRESET...     play each preset's phrase and its release in turn into one WAV file, a short
                             silence after each
  measure BANK               loudness, peaks (the category's phrase, its chord, a dense song), width,
                             tail and nearest neighbour of every patch of BANK (a table)
  check-music BANK           every patch of BANK (or those --patch names) against the checks of what a
                             musician hears: single notes C1-C7 and the chord at velocity 127, the dense
                             part (eight-note block chords at full velocity), the songs, loudness band,
                             what follows the last limiter, pitch, rhythm words at 100 and 140 BPM,
                             velocity (in the phrase and in each song), stereo width, claims, mono start,
                             released fade, steps at a note's start, crackle in a held triad, nearest
                             neighbour; each figure with PASS or FAIL; exits 1 when any fails.
                             The peaks are the worst of several seeds of the random sources, each shown

options:
  --module PATH              the plug-in's VST3 bundle (required)
  --tunings DIR              the factory tunings a source may name (default: SOURCES/../tunings)
  --category NAME            render: the phrase of this category instead of the preset's own
  --sources DIR              check-music: the patch sources (default: BANK/../preset-sources)
  --patch NAME               check-music: only this patch (repeatable); the others still count as
                             neighbours
  --tail S                   render: seconds to play on after the last note-off (default 3);
                             demo: the longest a release may ring before it is faded out (default 15)
)";

// A demo's release that rings on this long is faded out over its last second; a gap follows each part.
constexpr double demoMaxTailSeconds = 15.0;
constexpr double demoFadeSeconds = 1.0;
constexpr double demoGapSeconds = 0.5;

// The command line as parse has verified it: a known command, the number of positional arguments
// that command takes, and a module path. The run functions rely on this and index positional
// without checking its size.
struct Options
{
    std::string command, module, tunings, category, sources;
    std::vector<std::string> positional, patches;
    // parse refuses a --tail of 0, so 0 can only mean that the option was not given.
    double tail = 0.0; // 0: the command's default
};

// Resolves a relative path against the working directory, since a juce::File must be made from an
// absolute one; an absolute argument comes back unchanged.
juce::File fileArgument(const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(path));
}

// The bank's files by their path below the bank folder, built from every source.
std::map<juce::String, juce::String> buildAll(zezi::host::PluginHost& host, const juce::File& sources,
                                              const juce::File& tunings)
{
    BankBuilder builder(host, tunings);
    // The map is ordered by path, so files are written and differences listed in the same order on
    // each run.
    std::map<juce::String, juce::String> files;
    // Walks one source folder with its subfolders; build turns a source into a pair of bank path
    // and XML element. A folder that does not exist gives an empty list and adds nothing.
    const auto each = [&](const char* folder, auto build)
    {
        auto list = sources.getChildFile(folder).findChildFiles(juce::File::findFiles, true, "*.txt");
        // A directory is listed in no defined order. Sorting fixes the order of building, and with
        // it which source's fault is reported first.
        list.sort();
        for (const auto& file : list)
        {
            const auto source = BankSource::readFile(file);
            const auto [path, element] = build(source);
            // The path comes from what the source says, not from where its file lies, so two files
            // in different subfolders can claim the same name and category. Without this test the
            // later one would silently replace the earlier.
            if (files.count(path) != 0)
                throw std::runtime_error(("two sources make " + path).toStdString());
            // Kept as text, so that build writes and check compares the very same characters.
            files[path] = BankBuilder::documentText(*element);
        }
    };
    // The category goes through categoryFolder because a name such as Arp/Sequence would otherwise
    // split into two directories. categoryOf undoes this mapping when it reads the bank.
    each("patches",
         [&](const BankSource& s)
         {
             return std::make_pair("ZEZI/Presets/" + BankBuilder::categoryFolder(s.category) + "/" + s.name +
                                       ".qmp",
                                   builder.buildPatch(s));
         });
    // Rows carry the same .qmp ending as patches but lie in no category folder of their own;
    // measure and check-music choose by the parent folder's name, not by the ending.
    each("rows", [&](const BankSource& s)
         { return std::make_pair("DUZOR/Presets/" + s.name + ".qmp", builder.buildRow(s)); });
    // A modulator is filed under the type of its source's first frame.
    each("modulators",
         [&](const BankSource& s)
         {
             return std::make_pair("Modulators/" + s.frames.front().type + "/" + s.name + ".qmmp",
                                   builder.buildModulator(s));
         });
    return files;
}

// Lists files of whatever ending, so that strays show up too. The paths are relative to the bank,
// the same form as the keys of buildAll, which lets the two be matched directly.
juce::StringArray bankFiles(const juce::File& bank)
{
    juce::StringArray paths;
    for (const auto& f : bank.findChildFiles(juce::File::findFiles, true, "*"))
        paths.add(f.getRelativePathFrom(bank));
    paths.sort(false);
    return paths;
}

// Both commands go through one buildAll, so check judges exactly what build would write. Returns
// the exit code: check gives 1 on any difference, build gives 0 once the files are written.
int runBuildOrCheck(zezi::host::PluginHost& host, const Options& o)
{
    const auto sources = fileArgument(o.positional[0]);
    const auto bank = fileArgument(o.positional[1]);
    // The default lies beside the sources folder: for SOURCES a/preset-sources it is a/tunings.
    const auto tunings = o.tunings.empty() ? sources.getSiblingFile("tunings") : fileArgument(o.tunings);
    // The whole bank is built in memory before a file is touched, so a source that throws leaves
    // the bank folder as it was.
    const auto files = buildAll(host, sources, tunings);

    if (o.command == "build")
    {
        // Removes what no source builds, such as the old file of a renamed preset. This covers
        // anything below BANK, whatever its type, so the folder must hold nothing but built files.
        for (const auto& path : bankFiles(bank))
            if (files.count(path) == 0)
                bank.getChildFile(path).deleteFile();
        for (const auto& [path, text] : files)
        {
            const auto file = bank.getChildFile(path);
            // The first preset of a new category or modulator type has no folder yet.
            file.getParentDirectory().createDirectory();
            // Whole or not at all: a full disk leaves the committed file as it was.
            zezi::host::OutputFile out(file, "");
            // The size is counted in UTF-8 bytes, not characters: an accented letter such as é is
            // one character but two bytes, and a character count would cut the end of the text
            // off.
            out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
            out.finish();
        }
        std::cout << "built " << files.size() << " files into " << bank.getFullPathName() << "\n";
        return 0;
    }

    juce::StringArray faults;
    for (const auto& [path, text] : files)
    {
        // Existence is tested first because loading a missing file yields an empty string, which
        // would be reported as a difference instead of a missing file.
        const auto file = bank.getChildFile(path);
        if (!file.existsAsFile())
            faults.add("missing: " + path);
        else if (file.loadFileAsString() != text)
            faults.add("differs from what its source builds: " + path);
    }
    // The reverse pass: the loop above starts from the built files and cannot see a file in the
    // bank that has no source.
    for (const auto& path : bankFiles(bank))
        if (files.count(path) == 0)
            faults.add("has no source: " + path);
    for (const auto& f : faults)
        std::cout << f << "\n";
    std::cout << files.size() << " files built, " << faults.size() << " differences\n";
    return faults.isEmpty() ? 0 : 1;
}

// The parser returns null for an absent file as well as for malformed XML. Both become a HostError
// here, so callers may use the result without a null check.
std::unique_ptr<juce::XmlElement> readPreset(const juce::File& file)
{
    auto xml = juce::XmlDocument::parse(file);
    if (xml == nullptr)
        throw zezi::host::HostError(("cannot read the preset " + file.getFullPathName()).toStdString());
    return xml;
}

// A preset's category is the bank folder it lies in ("Arp & Sequence" holds Arp/Sequence).
juce::String categoryOf(const juce::File& file)
{
    // Only the direct parent folder counts, not one further up. An empty result means that the
    // file is in no category: measure and check-music pass over such files, while phraseCategory
    // throws.
    const auto folder = file.getParentDirectory().getFileName();
    for (const auto& category : bankCategories())
        if (BankBuilder::categoryFolder(category) == folder)
            return category;
    return {};
}

// A category given on the command line wins over the folder and is not compared with
// bankCategories here; this is how a preset outside the bank can be rendered.
juce::String phraseCategory(const juce::File& file, const std::string& given)
{
    const auto category = given.empty() ? categoryOf(file) : juce::String(given);
    if (category.isEmpty())
        throw zezi::host::HostError(
            (file.getFullPathName() + " lies in no category folder of the bank; give --category")
                .toStdString());
    return category;
}

int runRender(zezi::host::PluginHost& host, const Options& o)
{
    const auto file = fileArgument(o.positional[0]);
    const auto preset = readPreset(file);
    const auto category = phraseCategory(file, o.category);
    host.checkStateApplies(*preset, file);
    host.loadStateAndSettle(*preset, 2000);
    auto phrase = BankPhrase::forCategory(category, false);
    zezi::host::RenderSession session(host.instance(), BankRender::sampleRate, BankRender::blockSize, false);
    session.schedule(phrase.events);
    const auto tail = o.tail > 0.0 ? o.tail : 3.0;
    // The tail counts from the last note-off, not from the start. With a last note-off at 8 s and
    // the default tail of 3 s the file lasts 11 s, which at 48000 Hz would be 528000 samples.
    const auto samples = (juce::int64)std::llround((phrase.lastNoteOff + tail) * BankRender::sampleRate);
    const auto out = fileArgument(o.positional[1]);
    const auto peak = session.renderToWav(samples, out).peak;
    std::cout << "{\"output\": \"" << out.getFullPathName() << "\", \"category\": \"" << category
              << "\", \"seconds\": " << (double)samples / BankRender::sampleRate << ", \"peak\": " << peak
              << "}\n";
    return 0;
}

// Each preset plays its category's phrase until its release has died away (or is faded out), followed by a
// short silence; the parts are joined into one 24-bit file. Prints a line for each part.
int runDemo(zezi::host::PluginHost& host, const Options& o)
{
    // Here --tail is an upper limit, not a fixed length as in render: a part whose release ends
    // sooner is cut at that end.
    const auto maxTail = o.tail > 0.0 ? o.tail : demoMaxTailSeconds;
    const auto gap = (int)std::llround(demoGapSeconds * BankRender::sampleRate);
    std::vector<juce::AudioBuffer<float>> parts;
    // The running length with the gaps included. It gives the start time printed for the next part
    // and, at the end, the total length the WAV writer is told when it is made.
    juce::int64 frames = 0;
    // Starts at 1 because argument 0 is the output file. parse demands at least two arguments, so
    // at least one part exists when parts.front() is read below.
    for (size_t i = 1; i < o.positional.size(); ++i)
    {
        const auto file = fileArgument(o.positional[i]);
        const auto preset = readPreset(file);
        // The empty argument makes the folder decide: --category has no effect on a demo, whose
        // presets may come from several categories.
        const auto category = phraseCategory(file, {});
        host.checkStateApplies(*preset, file);
        host.loadStateAndSettle(*preset, 2000);
        auto render = BankRender::play(host, BankPhrase::forCategory(category, false), maxTail, true);
        auto& audio = render.audio;
        const auto channels = audio.getNumChannels();
        // A non-negative endSample is where the release ended, and the buffer is cut there with
        // its content kept. A negative one means that the sound outlasted maxTail, which the fade
        // below deals with.
        if (render.endSample >= 0)
            audio.setSize(channels, (int)render.endSample, true, false, true);
        else
        {
            // The minimum keeps the ramp inside a buffer shorter than the fade. A render of 10 s,
            // for example, is faded from 9 s to 10 s.
            const auto fade =
                std::min(audio.getNumSamples(), (int)(demoFadeSeconds * BankRender::sampleRate));
            audio.applyGainRamp(audio.getNumSamples() - fade, fade, 1.0f, 0.0f);
            std::cerr << "zezi-bank: " << file.getFileName() << " still sounds " << maxTail
                      << " s after its last note; faded out\n";
        }
        // Taken before the gap is added, so the printed length and the peak describe the sound
        // alone. A first part of 10 s prints 10 seconds, yet the second part starts at 10.5.
        const auto length = audio.getNumSamples();
        const auto peak = BankMeasure::samplePeak(audio, 0, length);
        // The last flag clears the added samples; without it the gap would hold whatever was in
        // that memory.
        audio.setSize(channels, length + gap, true, true);
        std::cout << "{\"preset\": " << juce::JSON::toString(file.getFileNameWithoutExtension())
                  << ", \"category\": " << juce::JSON::toString(category)
                  << ", \"start\": " << (double)frames / BankRender::sampleRate
                  << ", \"seconds\": " << length / BankRender::sampleRate << ", \"peak\": " << peak << "}\n";
        // Must come before the move below, because audio refers to the buffer that is moved away.
        frames += audio.getNumSamples();
        parts.push_back(std::move(audio));
    }

    // The output is opened only after the presets have rendered, so an unreadable preset ends the
    // run before the writer is made.
    const auto out = fileArgument(o.positional[0]);
    zezi::host::WavWriter writer(out, BankRender::sampleRate, parts.front().getNumChannels(),
                                 zezi::host::WavWriter::Format::pcm24, frames);
    for (const auto& part : parts)
        writer.write(part, 0, part.getNumSamples());
    writer.finish();
    std::cout << "{\"output\": " << juce::JSON::toString(out.getFullPathName())
              << ", \"seconds\": " << (double)frames / BankRender::sampleRate << "}\n";
    return 0;
}

int runMeasure(zezi::host::PluginHost& host, const Options& o)
{
    const auto bank = fileArgument(o.positional[0]);
    auto presets = bank.findChildFiles(juce::File::findFiles, true, "*.qmp");
    presets.sort();
    // What is kept of a patch once its audio is dropped. The fingerprint stands in for the sound
    // in the neighbour search, so the renders of the whole bank need not stay in memory.
    struct Row
    {
        juce::String name, category;
        double loudness, peak, tail, chordPeak, songPeak, width;
        BankMeasure::Fingerprint print;
    };
    std::vector<Row> rows;
    for (const auto& file : presets)
    {
        const auto category = categoryOf(file);
        if (category.isEmpty())
            continue;
        // The temporary preset lives until this statement ends, which is long enough for the load.
        host.loadStateAndSettle(*readPreset(file), 2000);
        // Each phrase plays until its release has died away, so that the next starts from silence.
        const auto render = BankRender::play(host, BankPhrase::forCategory(category, false), 30.0);
        const auto chord = BankRender::play(host, BankPhrase::chordFor(category), 30.0);
        const auto song = BankRender::play(host, BankPhrase::song(), 30.0);
        // The values fill Row by position. The six doubles in the middle would swap without a
        // compiler error, and their order is not that of the table: tail is the third of them here
        // but is printed after the width.
        rows.push_back({file.getFileNameWithoutExtension(), category,
                        BankMeasure::integratedLoudness(render.audio, BankRender::sampleRate),
                        BankMeasure::oversampledPeakDb(render.audio), render.tailSeconds,
                        BankMeasure::oversampledPeakDb(chord.audio),
                        BankMeasure::oversampledPeakDb(song.audio), BankMeasure::sideToMidDb(render.audio),
                        BankMeasure::fingerprint(render.audio, BankRender::sampleRate)});
    }
    // Printed only after the loop above, because a nearest neighbour can be found only once the
    // whole bank is measured.
    std::cout
        << "| preset | category | LUFS | peak dBFS | chord peak | song peak | side/mid dB | tail s | nearest "
           "| distance |\n|---|---|---|---|---|---|---|---|---|---|\n";
    for (const auto& r : rows)
    {
        // A patch that is alone in its category keeps this start value and an empty name, so its
        // distance column shows 1000000000.00.
        double nearest = 1.0e9;
        juce::String who;
        // Compares within the category only. The strict comparison keeps the first of two equally
        // near patches, in the sorted order of the files.
        for (const auto& other : rows)
            if (&other != &r && other.category == r.category)
                if (const double d = BankMeasure::distance(r.print, other.print); d < nearest)
                {
                    nearest = d;
                    who = other.name;
                }
        // The width is held at -99 dB or above, so a sound with next to no side signal does not
        // print a huge negative or infinite figure.
        std::cout << "| " << r.name << " | " << r.category << " | " << juce::String(r.loudness, 1) << " | "
                  << juce::String(r.peak, 1) << " | " << juce::String(r.chordPeak, 1) << " | "
                  << juce::String(r.songPeak, 1) << " | " << juce::String(std::max(r.width, -99.0), 1)
                  << " | " << juce::String(r.tail, 1) << " | " << who << " | " << juce::String(nearest, 2)
                  << " |\n";
    }
    return 0;
}

// Restarts the module's process-wide seed sequence at seed, through the hook it exports for tests, so that a
// fresh instance draws the same random values as the bank's tests give theirs. False when the module exports
// no hook.
bool restartModuleSeeds(const juce::File& bundle, std::uint32_t seed)
{
    using Restart = void (*)(std::uint32_t);
    // Looked up once per process, so the bundle of the first call decides and a different bundle
    // in a later call would be ignored. runCheckMusic passes the same one throughout.
    static const auto restart = [&]
    {
        // The layout of a VST3 bundle on 64-bit Linux: Name.vst3 holds
        // Contents/x86_64-linux/Name.so.
        const auto library = bundle.getChildFile("Contents/x86_64-linux")
                                 .getChildFile(bundle.getFileNameWithoutExtension() + ".so");
        // Loading a library that is already loaded yields the same copy, so the hook acts on the
        // static data the hosted plug-in uses. The handle is never closed, which keeps the
        // function pointer valid for the rest of the run.
        void* module = dlopen(library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        // The lookup goes by the mangled C++ name. If the function's name, namespace or parameter
        // type changes in the module, dlsym finds nothing and the caller is told that there is no
        // hook.
        return module == nullptr
                   ? nullptr
                   : reinterpret_cast<Restart>(dlsym(module, "_ZN3gam12SeedSequence7restartEj"));
    }();
    if (restart == nullptr)
        return false;
    // Before the first restart: finding the plug-in draws seeds, and only the first host would.
    static const bool found = [&]
    {
        zezi::host::PluginHost::findPluginOf(bundle);
        return true;
    }();
    (void)found;
    // The sequence counts from here, so the caller must create its instance next; anything that
    // draws a seed in between would shift the values the instance gets.
    restart(seed);
    return true;
}

// Each patch of the bank (or the ones named) through BankCheck, printed as it is measured, then each patch's
// nearest neighbours and a summary of the failures.
int runCheckMusic(const Options& o)
{
    const auto bank = fileArgument(o.positional[0]);
    const auto sources = o.sources.empty() ? bank.getSiblingFile("preset-sources") : fileArgument(o.sources);
    auto presets = bank.findChildFiles(juce::File::findFiles, true, "*.qmp");
    presets.sort();
    std::vector<juce::File> patches;
    for (const auto& file : presets)
        if (categoryOf(file).isNotEmpty())
            patches.push_back(file);
    // A set, so that a name given twice is looked for once. An empty set means that the whole bank
    // is checked.
    std::set<std::string> wanted(o.patches.begin(), o.patches.end());
    // Tested before any rendering, so a mistyped name ends the run at once and not after the long
    // measurements.
    for (const auto& name : wanted)
        if (std::none_of(patches.begin(), patches.end(),
                         [&](const juce::File& f)
                         { return f.getFileNameWithoutExtension().toStdString() == name; }))
            throw zezi::host::HostError("no patch \"" + name + "\" in " +
                                        bank.getFullPathName().toStdString());
    if (patches.empty())
        throw zezi::host::HostError("no patches in " + bank.getFullPathName().toStdString());

    const auto module = fileArgument(o.module);
    bool warnedSeeds = false;
    std::vector<BankCheck::Print> prints;
    std::vector<std::pair<juce::String, std::vector<BankVerdict>>> results;
    for (const auto& file : patches)
    {
        const auto name = file.getFileNameWithoutExtension();
        const auto category = categoryOf(file);
        const auto preset = readPreset(file);
        // Makes a new host with this preset loaded, started from the given seed, so that a check
        // inherits neither ringing sound nor random state from the one before. It holds the preset
        // by reference and must not outlive this turn of the loop.
        const auto fresh = [&](std::uint32_t seed)
        {
            if (!restartModuleSeeds(module, seed) && !warnedSeeds)
            {
                std::cerr
                    << "zezi-bank: the module has no seed hook; random sources differ from run to run\n";
                warnedSeeds = true;
            }
            // Created directly after the restart above; the order decides which random values the
            // instance draws.
            auto host = std::make_unique<zezi::host::PluginHost>(module, BankRender::sampleRate,
                                                                 BankRender::blockSize);
            host->loadStateAndSettle(*preset, 2000);
            return host;
        };
        // Found by the patch's file name, directly in the patches folder. As build names the patch
        // after the source's name statement, Glass Current.qmp needs patches/Glass Current.txt.
        const auto source = BankSource::readFile(sources.getChildFile("patches").getChildFile(name + ".txt"));
        // Taken before the --patch filter below, so that patches left out of the checks still
        // count as neighbours.
        prints.push_back(BankCheck::print(*fresh(BankCheck::seed), name, category, source.isDrone()));
        if (!wanted.empty() && wanted.count(name.toStdString()) == 0)
            continue;
        const BankCheck check(source, *preset, fresh);
        std::cout << name << " (" << category << ")" << std::endl;
        std::vector<BankVerdict> verdicts;
        // Prints a group of verdicts as soon as it is measured, flushing line by line so that
        // progress shows in a long run, and keeps them for the summary.
        const auto show = [&](std::vector<BankVerdict> part)
        {
            for (const auto& v : part)
                std::cout << "  " << (v.applies ? (v.pass ? "pass" : "FAIL") : "n/a ") << "  "
                          << v.check.paddedRight(' ', 30) << v.figure << std::endl;
            verdicts.insert(verdicts.end(), part.begin(), part.end());
        };
        show(check.afterTheLimiter());
        show(check.keyboard());
        show(check.headroom());
        show(check.phrase());
        show(check.notes());
        show(check.clicks());
        show(check.rhythm());
        show(check.claims());
        results.emplace_back(name, verdicts);
    }

    std::cout << "\nnearest neighbours\n";
    int failing = 0;
    for (auto& [name, verdicts] : results)
    {
        // The search always succeeds: a patch gets its print before it gets its entry in results.
        const auto it =
            std::find_if(prints.begin(), prints.end(), [&](const auto& p) { return p.name == name; });
        const auto distinct = BankCheck::distinctness(*it, prints);
        std::cout << "  " << (distinct.pass ? "pass" : "FAIL") << "  " << name
                  << ": distinct: " << distinct.figure << std::endl;
        // Added to the patch's other verdicts so that the summary and the exit code count it too.
        verdicts.push_back(distinct);
    }
    // Every pair closer than this, for choosing and checking the distinctness bounds.
    constexpr double closePair = 10.0;
    std::cout << "\npairs closer than " << closePair << "\n";
    // The inner index starts after the outer one, so a pair appears once and no patch is paired
    // with itself: three prints give 0-1, 0-2 and 1-2. Unlike the table of runMeasure this crosses
    // categories.
    for (size_t a = 0; a < prints.size(); ++a)
        for (size_t b = a + 1; b < prints.size(); ++b)
            if (const double d = BankCheck::distance(prints[a], prints[b]); d < closePair)
                std::cout << "  " << juce::String(d, 1) << "  " << prints[a].name << " ("
                          << prints[a].category << ") - " << prints[b].name << " (" << prints[b].category
                          << ")" << std::endl;
    std::cout << "\n| patch | failures |\n|---|---|\n";
    for (const auto& [name, verdicts] : results)
    {
        juce::StringArray faults;
        // A verdict that does not apply is no failure, whatever its pass flag says.
        for (const auto& v : verdicts)
            if (v.applies && !v.pass)
                faults.add(v.check + " (" + v.figure + ")");
        // Counts patches, not verdicts: a patch with three faults adds 1.
        failing += faults.isEmpty() ? 0 : 1;
        std::cout << "| " << name << " | "
                  << (faults.isEmpty() ? juce::String("none") : faults.joinIntoString("; ")) << " |\n";
    }
    std::cout << results.size() << " patches checked, " << failing << " with failures\n";
    return failing == 0 ? 0 : 1;
}

// Throws std::invalid_argument on a usage fault. Options and positional arguments may be mixed
// after the command; a repeated option overrides the earlier one, except --patch, which collects.
Options parse(const std::vector<std::string>& args)
{
    if (args.empty())
        throw std::invalid_argument("no command given");
    Options o;
    o.command = args[0];
    for (size_t i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Moves the loop's own index on, so that the value is not read again as an argument. It
        // takes whatever follows, even a word that begins with a dash.
        const auto next = [&]() -> const std::string&
        {
            if (i + 1 >= args.size())
                throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--module")
            o.module = next();
        else if (a == "--tunings")
            o.tunings = next();
        else if (a == "--category")
            o.category = next();
        else if (a == "--sources")
            o.sources = next();
        else if (a == "--patch")
            o.patches.push_back(next());
        else if (a == "--tail")
        {
            const auto& text = next();
            o.tail = juce::String(text).getDoubleValue();
            // getDoubleValue reads only the leading number, so "3abc" would pass as 3; the
            // character test refuses it, along with signs and exponents such as 1e1. An empty
            // value passes that test but reads as 0 and fails the range.
            if (!juce::String(text).containsOnly("0123456789.") || !(o.tail > 0.0 && o.tail <= 60.0))
                throw std::invalid_argument("--tail takes seconds above 0 and at most 60");
        }
        else if (a.size() > 1 && a[0] == '-')
            throw std::invalid_argument("unknown option \"" + a + "\"");
        else
            o.positional.push_back(a);
    }
    // The number of positional arguments per command, exact except for demo, where it is the
    // least. It is also the list of known commands.
    const std::map<std::string, size_t> counts{{"build", 2}, {"check", 2},   {"render", 2},
                                               {"demo", 2},  {"measure", 1}, {"check-music", 1}};
    const auto it = counts.find(o.command);
    if (it == counts.end())
        throw std::invalid_argument("unknown command \"" + o.command + "\"");
    if (o.command == "demo" && o.positional.size() < it->second)
        throw std::invalid_argument("demo takes the output file and at least one preset");
    if (o.command != "demo" && o.positional.size() != it->second)
        throw std::invalid_argument(o.command + " takes " + std::to_string(it->second) + " arguments");
    if (o.module.empty())
        throw std::invalid_argument("--module PATH is required");
    return o;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Handled before parse, which would complain about the missing module. Help is recognised only
    // as the first argument; further on it is an unknown option.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h"))
    {
        std::cout << usageText;
        return 0;
    }
    Options o;
    // Parsed before JUCE starts, so a usage fault costs nothing. It exits with 2, apart from the 1
    // of a failed run or check.
    try
    {
        o = parse(args);
    }
    catch (const std::invalid_argument& e)
    {
        std::cerr << "zezi-bank: " << e.what() << "\n\n" << usageText;
        return 2;
    }

    // Sets up JUCE's message manager for this thread. Declared outside the try block so that it
    // outlives the host, which is destroyed when that block is left.
    juce::ScopedJuceInitialiser_GUI juceInit;
    try
    {
        // Made for every command, though check-music does not use it and creates its own fresh
        // hosts.
        zezi::host::PluginHost host(fileArgument(o.module), BankRender::sampleRate, BankRender::blockSize);
        if (o.command == "build" || o.command == "check")
            return runBuildOrCheck(host, o);
        if (o.command == "render")
            return runRender(host, o);
        if (o.command == "demo")
            return runDemo(host, o);
        if (o.command == "check-music")
            return runCheckMusic(o);
        // Reached only by measure, as parse admits no other command. A new command needs an entry
        // in the table of parse and a branch above, or it would run as measure.
        return runMeasure(host, o);
    }
    catch (const std::exception& e)
    {
        std::cerr << "zezi-bank: " << e.what() << "\n";
    }
    // Reached only after an exception. A script cannot tell it by the exit code from a check that
    // found differences; the message on stderr does that.
    return 1;
}
