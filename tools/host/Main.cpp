// zezi-host: loads a built plug-in module with JUCE's own hosting and reports on it, renders it or moves
// its state, so that scripts and end-to-end tests see the plug-in as a DAW does.
#include "HostError.h"
#include "MidiInput.h"
#include "NumberText.h"
#include "PluginHost.h"
#include "PluginReport.h"
#include "RenderSession.h"
#include "StateChunk.h"
#include "processor/presets/QMFileNames.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace zezi::host;

// Also the status for an unexpected std::exception, since those handlers in main fall through to
// its last return.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

const char* const usageText = R"(usage: zezi-host <command> [arguments] --module PATH [options]

commands:
  info                       the plug-in's name, vendor, category, version, latency and parameters (JSON)
  render OUT.wav             render audio into a WAV file (24-bit PCM, or 32-bit float with --float)
  state save OUT.xml         write the plug-in's own state XML
  state load IN.xml OUT.xml  load a state, wait for the plug-in's deferred restore, write the state that results
  text NAME                  a parameter's text for --value and the value the plug-in parses from --text (JSON)

options:
  --module PATH              the plug-in module: a .vst3 bundle or a VST 2 .so file (required)
  --sample-rate HZ           sample rate (default 48000)
  --block-size N             samples per block (default 512)
  --seconds S                length of the render (default 2); notes must start before its end
  --tail MAX                 then release every note and render on until the output has stayed below
                             -90 dBFS for 0.1 s, for at most MAX seconds more
  --float                    write 32-bit float samples instead of 24-bit PCM
  --offline                  render with the plug-in's non-realtime flag set
  --state FILE               state XML to load before rendering
  --param NAME=VALUE         set a parameter to a normalised value 0..1 (repeatable)
  --param-text NAME=TEXT     set a parameter to the value the plug-in parses from a text (repeatable)
  --midi FILE                play a standard MIDI file
  --notes LIST               play notes "note:start:length[:velocity],..." (times in seconds)
  --bypass-from-block N      bypass the plug-in from block N (counted from 0) on
  --value V                  normalised value for the text command
  --text T                   text for the text command

Options from --seconds to --bypass-from-block apply to render only, --value and --text to text only.
Exit status: 0 done, 1 failed (the reason on stderr), 2 bad command line.
)";

// A fault in the command line rather than in a file or plug-in; main turns it into exit status 2.
// It is a sibling of HostError, not derived from it, so each needs its own handler.
class UsageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The command line after parsing. Single options keep the last value given, while params and
// paramTexts collect each use in the order given.
struct Options
{
    std::string command;
    std::vector<std::string> positional;
    std::string module;
    double sampleRate = 48000.0;
    int blockSize = 512;
    double seconds = 2.0;
    double tailSeconds = 0.0;
    bool offline = false;
    bool floatOutput = false;
    std::string stateFile, midiFile;
    std::optional<std::string> notes; // given but empty is an error, not silence
    std::vector<std::pair<std::string, std::string>> params, paramTexts;
    // Stays -1 when the option is absent; parseInt accepts only 0 and up, so a negative number
    // cannot come from the user.
    int bypassFromBlock = -1;
    // Optional because 0 is a valid value and must stay distinct from an option that was not
    // given.
    std::optional<float> value;
    std::optional<std::string> text;
};

// The option text only labels the error message, so readRenderInputs can pass "--param NAME" to
// show which assignment was wrong.
double parseDouble(const std::string& s, const std::string& option)
{
    const auto value = parseDecimal(s);
    if (!value)
        throw UsageError(option + " expects a number, got \"" + s + "\"");
    return *value;
}

// Both bounds are inclusive. The range is tested on the parsed value before the cast, so narrowing
// to int cannot change a number that passed.
int parseInt(const std::string& s, const std::string& option, long lo, long hi)
{
    const auto value = parseWhole(s);
    if (!value || *value < lo || *value > hi)
        throw UsageError(option + " expects a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", got \"" + s + "\"");
    return static_cast<int>(*value);
}

// Options that only one command reads: given to another they would be ignored without a word.
const std::set<std::string> renderOptions = {
    "--seconds", "--tail",       "--offline", "--float", "--state",
    "--param",   "--param-text", "--midi",    "--notes", "--bypass-from-block"};
const std::set<std::string> textOptions = {"--value", "--text"};

// Splits at the first '=', so "A=B=C" gives the name "A" and the value "B=C". An empty name is
// refused, but "A=" passes with an empty value, which is left to whoever reads the value.
std::pair<std::string, std::string> splitAssignment(const std::string& s, const std::string& option)
{
    const auto eq = s.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError(option + " expects NAME=VALUE, got \"" + s + "\"");
    return {s.substr(0, eq), s.substr(eq + 1)};
}

// The command has to come first; options and positional arguments may follow in any order. Checks
// on a single option happen inside the loop, and those that depend on the whole line come after
// it. Later code relies on them when it indexes positional without testing its size.
Options parseArguments(const std::vector<std::string>& args)
{
    Options o;
    if (args.empty())
        throw UsageError("no command given");
    o.command = args[0];
    if (o.command != "info" && o.command != "render" && o.command != "state" && o.command != "text")
        throw UsageError("unknown command \"" + o.command + "\"");

    for (std::size_t i = 1; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Moves i on to the option's value, so the loop does not see that value as an argument of
        // its own. The reference a stays bound to the option, which keeps the error messages and
        // the checks at the end of the loop body right.
        auto next = [&]() -> const std::string&
        {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value");
            // Taken as it stands, even with a leading dash: "--tail -1" reads -1 and is then
            // refused by the range check below, not as an unknown option.
            return args[++i];
        };

        if (a == "--module")
            o.module = next();
        else if (a == "--sample-rate")
            o.sampleRate = parseDouble(next(), a);
        else if (a == "--block-size")
            o.blockSize = parseInt(next(), a, 1, 65536);
        else if (a == "--seconds")
            o.seconds = parseDouble(next(), a);
        else if (a == "--tail")
            o.tailSeconds = parseDouble(next(), a);
        else if (a == "--offline")
            o.offline = true;
        else if (a == "--float")
            o.floatOutput = true;
        else if (a == "--state")
            o.stateFile = next();
        else if (a == "--param")
            o.params.push_back(splitAssignment(next(), a));
        else if (a == "--param-text")
            o.paramTexts.push_back(splitAssignment(next(), a));
        else if (a == "--midi")
            o.midiFile = next();
        else if (a == "--notes")
            o.notes = next();
        else if (a == "--bypass-from-block")
            o.bypassFromBlock = parseInt(next(), a, 0, 1 << 30);
        else if (a == "--value")
            o.value = static_cast<float>(parseDouble(next(), a));
        else if (a == "--text")
            o.text = next();
        else if (a.size() > 1 && a[0] == '-')
            throw UsageError("unknown option \"" + a + "\"");
        else
            o.positional.push_back(a);

        // Runs after the option's value has been consumed, so a malformed value is reported before
        // a misplaced option.
        if (renderOptions.contains(a) && o.command != "render")
            throw UsageError(a + " applies only to the render command");
        if (textOptions.contains(a) && o.command != "text")
            throw UsageError(a + " applies only to the text command");
    }

    if (o.module.empty())
        throw UsageError("--module PATH is required");
    // Written as a negated range because comparisons with NaN are false: a NaN fails here, while
    // "seconds <= 0 || seconds > 3600" would let it through. The defaults pass, so commands that
    // ignore the option are not affected.
    if (!(o.seconds > 0.0 && o.seconds <= 3600.0))
        throw UsageError("--seconds must be above 0 and at most 3600");
    if (!(o.tailSeconds >= 0.0 && o.tailSeconds <= 3600.0))
        throw UsageError("--tail must be from 0 to 3600");

    const auto n = o.positional.size();
    if (o.command == "info" && n != 0)
        throw UsageError("info takes no arguments");
    if (o.command == "render" && n != 1)
        throw UsageError("render needs one output file: render OUT.wav");
    if (o.command == "text" && (n != 1 || (!o.value && !o.text)))
        throw UsageError("text needs a parameter name and --value and/or --text: text NAME --value 0.5");
    if (o.command == "state")
    {
        // The count is tested first, so positional[0] is read only when it exists. run and
        // runState depend on this check for their indexes.
        const bool save = n == 2 && o.positional[0] == "save";
        const bool load = n == 3 && o.positional[0] == "load";
        if (!save && !load)
            throw UsageError("state needs \"save OUT.xml\" or \"load IN.xml OUT.xml\"");
    }
    return o;
}

// A file name need not be UTF-8: the path keeps its bytes, so that any file opens.
juce::File fileArgument(const std::string& path)
{
    return QMFileNames::fromPath(path);
}

void print(const juce::var& report)
{
    std::cout << PluginReport::toJson(report).toStdString() << std::flush;
}

void runInfo(PluginHost& host, const Options& o)
{
    // A named object, so it exists while the plug-in is described and until the report is printed;
    // a temporary would be gone before describePlugin runs.
    RenderSession prepared(host.instance(), o.sampleRate, o.blockSize, false);
    print(PluginReport::describePlugin(host));
}

// What a render reads from its options and files, read and checked before the module is loaded so that
// bad input fails fast.
struct RenderInputs
{
    // Holds the numbers from --param only. Texts from --param-text stay in Options, because the
    // plug-in itself has to parse them.
    std::vector<std::pair<juce::String, float>> values;
    std::unique_ptr<juce::XmlElement> state;
    juce::MemoryBlock stateChunk;
    juce::MidiMessageSequence midi;
    juce::int64 numSamples = 0;
};

// Needs no plug-in, only the options and the files they name. Throws HostError for bad settings,
// and UsageError when a --param value is not a number.
RenderInputs readRenderInputs(const Options& o)
{
    // Comes first because the sample rate and block size feed the length and block arithmetic
    // below.
    RenderSession::checkSettings(o.sampleRate, o.blockSize);
    RenderInputs in;
    for (const auto& [name, value] : o.params)
        in.values.emplace_back(juce::String(name), static_cast<float>(parseDouble(value, "--param " + name)));
    if (!o.stateFile.empty())
    {
        // The same file is read in two forms: runRender uses the XML to check that the state
        // applies and passes both forms on when loading it.
        in.state = StateChunk::readFile(fileArgument(o.stateFile));
        in.stateChunk = StateChunk::readChunkFile(fileArgument(o.stateFile));
    }
    // Rounds to the nearest sample: 2 s at 48000 Hz gives 96000, while 0.00001 s gives 0.48,
    // rounds to 0 and is refused.
    in.numSamples = static_cast<juce::int64>(std::llround(o.seconds * o.sampleRate));
    if (in.numSamples < 1)
        throw HostError("--seconds is shorter than one sample at this sample rate");
    if (!o.midiFile.empty())
        in.midi.addSequence(MidiInput::readMidiFile(fileArgument(o.midiFile), o.seconds), 0.0);
    if (o.notes)
        in.midi.addSequence(MidiInput::parseNoteList(*o.notes, o.seconds), 0.0);
    // Rounds up so that a partial last block counts: 96000 samples in blocks of 512 make 187.5,
    // hence 188 blocks numbered 0 to 187. Then 187 is accepted and 188 refused. The default of -1
    // passes, as there is at least one block. The tail is not counted.
    const auto blocks = (in.numSamples + o.blockSize - 1) / o.blockSize;
    if (o.bypassFromBlock >= blocks)
        throw HostError("--bypass-from-block " + std::to_string(o.bypassFromBlock) +
                        " lies past the render, whose last block is " + std::to_string(blocks - 1));
    return in;
}

// Makes the checks that need the loaded plug-in first, then changes its state and parameters, then
// renders and reports. A refused state or a missing bypass therefore ends the run before a
// parameter is set or the session is created.
void runRender(PluginHost& host, const Options& o, const RenderInputs& in)
{
    const auto out = fileArgument(o.positional[0]);
    if (in.state != nullptr)
        host.checkStateApplies(*in.state, fileArgument(o.stateFile));
    if (o.bypassFromBlock >= 0 && host.bypassParameter() == nullptr)
        throw HostError("this module offers no host bypass, so --bypass-from-block cannot be used");

    // The order decides who wins: the state goes in first so that single parameters can override
    // it, and texts follow values, so --param-text prevails when both name the same parameter.
    if (in.state != nullptr)
        host.loadChunkOrRefuse(in.stateChunk, *in.state);
    for (const auto& [name, value] : in.values)
        host.setParameter(name, value);
    for (const auto& [name, text] : o.paramTexts)
        host.setParameterFromText(name, text);

    RenderSession session(host.instance(), o.sampleRate, o.blockSize, o.offline);
    session.schedule(in.midi);
    session.setBypassFromBlock(o.bypassFromBlock);
    const auto format = o.floatOutput ? WavWriter::Format::float32 : WavWriter::Format::pcm24;
    // Zero when --tail is absent, which also switches off the silence warning below.
    const auto maxTail = static_cast<juce::int64>(std::llround(o.tailSeconds * o.sampleRate));
    const auto written = session.renderToWav(in.numSamples, out, format, maxTail);
    // Only a warning: the exit status stays 0, and it goes to stderr so that stdout holds nothing
    // but the JSON report.
    if (maxTail > 0 && !written.endsSilent)
        std::cerr << "zezi-host: the tail did not fall silent within --tail " << o.tailSeconds << " s\n";

    // Reference counted by JUCE: the var built in the print call takes it over and frees it, so it
    // must not be deleted here.
    auto* report = new juce::DynamicObject();
    report->setProperty("output", out.getFullPathName());
    report->setProperty("sampleRate", o.sampleRate);
    report->setProperty("blockSize", o.blockSize);
    report->setProperty("channels", session.getNumChannels());
    report->setProperty("bitsPerSample", o.floatOutput ? 32 : 24);
    report->setProperty("samples", written.samples);
    report->setProperty("blocks", session.getBlocksRendered());
    report->setProperty("offline", o.offline);
    // Reported as -1 when no bypass was asked for.
    report->setProperty("bypassFromBlock", o.bypassFromBlock);
    report->setProperty("peak", written.peak);
    print(juce::var(report));
}

// Serves both state commands: a null loaded means save. The meaning of positional[1] changes with
// it, being the output file for save and the input file for load, where positional[2] is the
// output.
void runState(PluginHost& host, const Options& o, const juce::XmlElement* loaded,
              const juce::MemoryBlock& chunk)
{
    if (loaded == nullptr)
    {
        StateChunk::writeFile(*host.saveState(), fileArgument(o.positional[1]));
        return;
    }
    host.checkStateApplies(*loaded, fileArgument(o.positional[1]));
    // What gets written is the state returned after loading, not a copy of the input, so the two
    // files can differ.
    const auto result = host.loadChunkOrRefuse(chunk, *loaded);
    StateChunk::writeFile(*result, fileArgument(o.positional[2]));
}

void runText(PluginHost& host, const Options& o)
{
    // Left empty when --text is absent, so that an empty text given by the user remains a request
    // of its own. parseArguments has ensured that a value or a text is present.
    std::optional<juce::String> text;
    if (o.text)
        text = juce::String(*o.text);
    print(PluginReport::describeText(host, juce::String(o.positional[0]), o.value, text));
}

// Reads the input files before constructing the host, so a bad file is reported without loading
// the module. The inputs are declared before the host and so outlive it.
int run(const Options& o)
{
    RenderInputs renderInputs;
    std::unique_ptr<juce::XmlElement> stateToLoad;
    juce::MemoryBlock chunkToLoad;
    if (o.command == "render")
        renderInputs = readRenderInputs(o);
    if (o.command == "state" && o.positional[0] == "load")
    {
        stateToLoad = StateChunk::readFile(fileArgument(o.positional[1]));
        chunkToLoad = StateChunk::readChunkFile(fileArgument(o.positional[1]));
    }

    PluginHost host(fileArgument(o.module), o.sampleRate, o.blockSize);
    if (o.command == "info")
        runInfo(host, o);
    else if (o.command == "render")
        runRender(host, o, renderInputs);
    else if (o.command == "state")
        runState(host, o, stateToLoad.get(), chunkToLoad);
    else
        runText(host, o);
    return 0;
}
} // namespace

// Parses the command line before starting JUCE, so a usage error or a call for help costs no
// start-up. Help is recognised only as the first argument.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help"))
    {
        std::cout << usageText;
        return 0;
    }

    Options options;
    try
    {
        options = parseArguments(args);
    }
    catch (const UsageError& e)
    {
        std::cerr << "zezi-host: " << e.what() << "\n\n" << usageText;
        return exitUsage;
    }

    // Makes this the message thread; without a message manager MessagePump would dispatch nothing.
    // It is declared outside the try block so that the host inside run is destroyed before JUCE
    // shuts down.
    juce::ScopedJuceInitialiser_GUI juceInit;
    try
    {
        return run(options);
    }
    catch (const HostError& e)
    {
        std::cerr << "zezi-host: error: " << e.what() << "\n";
    }
    catch (const UsageError& e)
    {
        // Reached when a --param value is not a number, which shows only once run reads the render
        // inputs. The status is 2 as for other usage errors, but the long usage text is left out.
        std::cerr << "zezi-host: " << e.what() << "\n";
        return exitUsage;
    }
    catch (const std::exception& e)
    {
        // Has to stay the last handler: HostError and UsageError derive from std::exception too
        // and would otherwise end up here.
        std::cerr << "zezi-host: unexpected error: " << e.what() << "\n";
    }
    return exitFailure;
}
