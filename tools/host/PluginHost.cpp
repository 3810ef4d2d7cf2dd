/*
 * Loads one VST3 or VST 2 module through JUCE and gives access to its parameters and state. The
 * module's extension picks the format, which then steers how parameters are filtered and how
 * chunks are wrapped. State goes from XML through StateChunk to bytes, into the plug-in by
 * loadChunk, and back by savePluginChunk and saveState. A load takes effect partly on the message
 * thread, so the settling calls pump that loop and poll until the state holds still. Descriptions
 * found once are shared by all hosts of the process.
 */
#include "PluginHost.h"

#include "HostError.h"
#include "MessagePump.h"
#include "StateChunk.h"
#include "Vst2Compatibility.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace zezi::host
{
namespace
{
std::string quoted(const juce::String& s)
{
    return HostError::quoted(s.toStdString());
}

// An empty or unreadable chunk counts as no match instead of an error, so polling can go on while
// the plug-in is still restoring. The order of attributes is ignored in the comparison.
bool readsBackAs(const juce::MemoryBlock& chunk, const juce::XmlElement& expected)
{
    if (chunk.isEmpty())
        return false;
    try
    {
        return StateChunk::toXml(chunk.getData(), chunk.getSize())->isEquivalentTo(&expected, true);
    }
    catch (const HostError&)
    {
        return false;
    }
}

// Why a module offered no plug-in, for the message: the file, the bundle's layout or the loader's reason.
std::string whyNoPlugin(const juce::File& module, PluginHost::Format format)
{
    auto binary = module;
    if (format == PluginHost::Format::vst3)
    {
        if (!module.isDirectory())
            return "a .vst3 module is a bundle folder, and this is a file";
        // For a bundle Foo.vst3 this gives Contents/x86_64-linux/Foo.so, so the binary must carry
        // the bundle's own name.
        const auto inside = "Contents/x86_64-linux/" + module.getFileNameWithoutExtension() + ".so";
        binary = module.getChildFile(inside);
        if (!binary.existsAsFile())
            return "the bundle holds no " + inside.toStdString();
    }
    else if (module.isDirectory())
        return "a VST 2 module is a file, and this is a folder";
    if (binary.getSize() == 0)
        return "the file is empty";
    // errno has to be read before any other call can overwrite it.
    if (::access(binary.getFullPathName().toRawUTF8(), R_OK) != 0)
        return HostError::cause(errno);
    // Loaded again purely for diagnosis: if this works, the loader is not the reason that no
    // plug-in was found. The handle is closed at once, as nothing is called through it.
    if (void* handle = ::dlopen(binary.getFullPathName().toRawUTF8(), RTLD_LAZY | RTLD_LOCAL))
    {
        ::dlclose(handle);
        return "the library loads but offers no plug-in of this format";
    }
    // dlerror clears its message when read and may return null, so it is called once and its
    // result kept.
    const char* reason = ::dlerror();
    return reason != nullptr ? reason : "the system cannot load it";
}

// The module's first plug-in as the format finds it, kept for the process: finding it loads and asks the
// module (about a tenth of a second), and tests and tools that make one instance after another would pay
// that each time. A module whose file changed since is asked again.
std::optional<juce::PluginDescription> findFirstPlugin(juce::AudioPluginFormat& format,
                                                       const juce::File& module)
{
    // Keyed by format name and full path. The mutex guards the map but is not held during the slow
    // scan, so two threads may scan the same module at once; the later result then replaces the
    // earlier one.
    static std::mutex lock;
    static std::map<std::pair<juce::String, juce::String>, juce::PluginDescription> found;
    const std::pair<juce::String, juce::String> key{format.getName(), module.getFullPathName()};
    const auto modified = module.getLastModificationTime();
    {
        const std::lock_guard<std::mutex> held(lock);
        if (const auto it = found.find(key); it != found.end() && it->second.lastFileModTime == modified)
            return it->second;
    }
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile(types, module.getFullPathName());
    // A failed search is not stored, so the next call asks the module again.
    if (types.isEmpty())
        return std::nullopt;
    auto description = *types.getFirst();
    // Holds the time read before the scan, the same value the lookup above compares. A module
    // replaced while it was being scanned thus shows a different time at the next call and is
    // scanned afresh.
    description.lastFileModTime = modified;
    const std::lock_guard<std::mutex> held(lock);
    found[key] = description;
    return description;
}

// The extension alone decides, in any letter case. The constructor calls this in its initialiser
// list, so an unsupported name is reported before a missing file is.
PluginHost::Format formatForModule(const juce::File& module)
{
    if (module.hasFileExtension(".vst3"))
        return PluginHost::Format::vst3;
    if (module.hasFileExtension(".so"))
        return PluginHost::Format::vst2;
    throw HostError("unsupported plug-in module " + quoted(module.getFullPathName()) +
                    ": expected a .vst3 bundle or a VST 2 .so file");
}
} // namespace

PluginHost::PluginHost(const juce::File& module, double sampleRate, int blockSize)
    : moduleFile(module), moduleFormat(formatForModule(module))
{
    if (!module.exists())
        throw HostError("plug-in module not found: " + quoted(module.getFullPathName()));

    // Tested before a VST 2 format object exists or the module is loaded, because hosting one
    // would write past the end of the structure.
    if (moduleFormat == Format::vst2 && !Vst2Compatibility::speakerArrangementsHaveRoom())
        throw HostError(
            "cannot host VST 2 modules: this host was built with VST 2 headers whose "
            "VstSpeakerArrangement has no room for speakers, which JUCE's VST 2 hosting writes into");

    if (moduleFormat == Format::vst3)
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
    else
        pluginFormat = std::make_unique<juce::VSTPluginFormat>();

    const auto first = findFirstPlugin(*pluginFormat, module);
    if (!first)
        throw HostError("no " + pluginFormat->getName().toStdString() + " plug-in found in " +
                        quoted(module.getFullPathName()) + ": " + whyNoPlugin(module, moduleFormat));

    pluginDescription = *first;
    juce::String error;
    // Sample rate and block size are passed on as given; a null result is the sign of failure, and
    // the error text may be empty.
    plugin = pluginFormat->createInstanceFromDescription(pluginDescription, sampleRate, blockSize, error);
    if (plugin == nullptr)
        throw HostError("cannot load plug-in from " + quoted(module.getFullPathName()) +
                        (error.isEmpty() ? std::string() : ": " + error.toStdString()));
}

// The format object is local, but what it finds stays in the process-wide map. A module without a
// plug-in is no error here and surfaces when a host is constructed; an unsupported extension still
// throws.
void PluginHost::findPluginOf(const juce::File& module)
{
    if (formatForModule(module) == Format::vst3)
    {
        juce::VST3PluginFormat format;
        findFirstPlugin(format, module);
    }
    else
    {
        juce::VSTPluginFormat format;
        findFirstPlugin(format, module);
    }
}

PluginHost::~PluginHost()
{
    // Members are destroyed only after this body ends, too late for the dispatch below, so the
    // instance is released explicitly while its format object still exists.
    plugin.reset();
    // Let the plug-in's deferred clean-up run before the module is unloaded.
    MessagePump::dispatchPending();
}

// Accepts the prefix followed by digits, a bar and digits. "MIDI CC 0|74" leaves "0|74" with the
// bar at 1, so both sides hold digits and it matches; "MIDI CC |5" (bar at 0), "MIDI CC 5|" (bar
// last) and a name with no bar (-1) do not.
bool PluginHost::isMidiControllerParameterName(const juce::String& name)
{
    if (!name.startsWith("MIDI CC "))
        return false;
    const auto rest = name.substring(8);
    const auto bar = rest.indexOfChar('|');
    if (bar <= 0 || bar == rest.length() - 1)
        return false;
    return rest.substring(0, bar).containsOnly("0123456789") &&
           rest.substring(bar + 1).containsOnly("0123456789");
}

juce::AudioProcessorParameter* PluginHost::bypassParameter() const
{
    return plugin->getBypassParameter();
}

juce::Array<juce::AudioProcessorParameter*> PluginHost::ownParameters() const
{
    juce::Array<juce::AudioProcessorParameter*> result;
    const auto* bypass = bypassParameter();
    // The name test applies to VST3 alone, where the wrapper adds such parameters; in a VST 2
    // module a parameter with a name like that is the plug-in's own and stays in the list.
    for (auto* p : plugin->getParameters())
        if (p != bypass && !(moduleFormat == Format::vst3 && isMidiControllerParameterName(p->getName(1024))))
            result.add(p);
    return result;
}

juce::Array<juce::AudioProcessorParameter*> PluginHost::midiControllerParameters() const
{
    juce::Array<juce::AudioProcessorParameter*> result;
    if (moduleFormat != Format::vst3)
        return result;
    for (auto* p : plugin->getParameters())
        if (p != bypassParameter() && isMidiControllerParameterName(p->getName(1024)))
            result.add(p);
    return result;
}

juce::AudioProcessorParameter& PluginHost::parameter(const juce::String& name) const
{
    // Searches the full list, the bypass and MIDI controller parameters included. The match is
    // case-sensitive, and the first of several equal names wins.
    for (auto* p : plugin->getParameters())
        if (p->getName(1024) == name)
            return *p;
    throw HostError("unknown parameter " + quoted(name) + " (run the info command to list the parameters)");
}

void PluginHost::setParameter(const juce::String& name, float normalisedValue)
{
    // Looked up first, so an unknown name is reported ahead of a bad value.
    auto& p = parameter(name);
    if (!std::isfinite(normalisedValue) || normalisedValue < 0.0f || normalisedValue > 1.0f)
        throw HostError("value for parameter " + quoted(name) + " must be a normalised number from 0 to 1");
    p.setValue(normalisedValue);
}

void PluginHost::setParameterFromText(const juce::String& name, const juce::String& text)
{
    auto& p = parameter(name);
    // A plug-in answers a text it cannot read with the parameter's current value: ask from two values.
    const auto original = p.getValue();
    // If the text is unreadable, the plug-in echoes 0 here and 1 after the second set, and the two
    // answers differ. A text it reads as 0.5 gives 0.5 both times. The original value goes back
    // before the check, so a refusal leaves the parameter as it was.
    p.setValue(0.0f);
    const auto fromLow = p.getValueForText(text);
    p.setValue(1.0f);
    const auto fromHigh = p.getValueForText(text);
    p.setValue(original);
    if (!std::isfinite(fromLow) || fromLow != fromHigh)
        throw HostError("the plug-in reads no value from " + quoted(text) + " for parameter " + quoted(name));
    // A readable text may still give a value outside the normalised range: 1.2 is set as 1.
    p.setValue(juce::jlimit(0.0f, 1.0f, fromLow));
}

// Returns an empty block when there is no state, which callers test for. VST 2 hands over the
// chunk directly, with false asking for the whole bank and not one program. For VST3 the component
// state is taken out of JUCE's host wrapping and cut to the length before the private data, so
// both formats give comparable bytes.
juce::MemoryBlock PluginHost::savePluginChunk()
{
    if (moduleFormat == Format::vst2)
    {
        juce::MemoryBlock chunk;
        if (!juce::VSTPluginFormat::getChunkData(plugin.get(), chunk, false))
            chunk.reset();
        return chunk;
    }

    juce::MemoryBlock hostState;
    plugin->getStateInformation(hostState);
    if (hostState.isEmpty())
        return {};
    auto component = StateChunk::componentStateFromHostState(hostState);
    component.setSize(StateChunk::sizeWithoutPrivateData(component.getData(), component.getSize()));
    return component;
}

std::unique_ptr<juce::XmlElement> PluginHost::saveState()
{
    const auto chunk = savePluginChunk();
    if (chunk.isEmpty())
        throw HostError("the plug-in returned no state");
    try
    {
        return StateChunk::toXml(chunk.getData(), chunk.getSize());
    }
    catch (const HostError& e)
    {
        throw HostError(std::string("the plug-in's state is unreadable: ") + e.what());
    }
}

void PluginHost::checkStateApplies(const juce::XmlElement& state, const juce::File& file)
{
    // Asks the running plug-in for its state to learn the root name, so this throws too when the
    // plug-in returns none.
    const auto own = saveState()->getTagName();
    if (!state.getTagName().equalsIgnoreCase(own))
        throw HostError("cannot apply state file " + quoted(file.getFullPathName()) + ": its root element <" +
                        state.getTagName().toStdString() + "> is not the plug-in's <" + own.toStdString() +
                        ">");
}

void PluginHost::loadState(const juce::XmlElement& state)
{
    loadChunk(StateChunk::fromXml(state));
}

// The reverse of savePluginChunk: VST 2 takes the bytes directly, while VST3 needs them wrapped
// again as the host state that JUCE's setStateInformation expects.
void PluginHost::loadChunk(const juce::MemoryBlock& chunk)
{
    if (moduleFormat == Format::vst2)
    {
        juce::VSTPluginFormat::setChunkData(plugin.get(), chunk.getData(), static_cast<int>(chunk.getSize()),
                                            false);
        return;
    }
    const auto hostState = StateChunk::hostStateFromComponentState(chunk);
    plugin->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
}

std::unique_ptr<juce::XmlElement> PluginHost::loadStateAndSettle(const juce::XmlElement& state, int timeoutMs)
{
    return loadChunkAndSettle(StateChunk::fromXml(state), state, timeoutMs);
}

std::unique_ptr<juce::XmlElement> PluginHost::loadChunkAndSettle(const juce::MemoryBlock& chunk,
                                                                 const juce::XmlElement& state, int timeoutMs)
{
    // The plug-in finishes a restore on its message thread, and applies its voice and MIDI modes from a
    // timer there, which a busy machine may run late: done after a short minimum wait once it reads back
    // what was loaded or two consecutive reads agree; never longer than the time out.
    constexpr int pollMs = 20;
    // With the default 500 ms the minimum is 100 ms, about five polls; a time out of 50 ms lowers
    // it to 50, so the minimum never exceeds the limit.
    const int minimumSettleMs = std::min(100, timeoutMs);
    loadChunk(chunk);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto previous = savePluginChunk();
    for (;;)
    {
        MessagePump::runFor(pollMs);
        auto current = savePluginChunk();
        const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
        // Agreement does not count before the minimum, since two early reads can match simply
        // because the deferred work has not started. The time out ends the loop without an error,
        // and the state reached by then is returned.
        if (elapsed >= timeoutMs ||
            (elapsed >= minimumSettleMs && (current == previous || readsBackAs(current, state))))
            break;
        previous = std::move(current);
    }
    return saveState();
}

std::unique_ptr<juce::XmlElement> PluginHost::loadChunkOrRefuse(const juce::MemoryBlock& chunk,
                                                                const juce::XmlElement& state)
{
    // Must be read before the load, as it is the only record of the old state. Unchanged bytes
    // alone do not prove a refusal: loading the state already held changes nothing either, but
    // then the preset names agree and the load is accepted. It throws when the bytes are unchanged
    // and the names differ.
    const auto before = savePluginChunk();
    auto result = loadChunkAndSettle(chunk, state);
    // A state the plug-in takes sets its preset name; one it refuses leaves its whole state as it was.
    if (savePluginChunk() == before &&
        result->getStringAttribute("presetName") !=
            StateChunk::asThePluginReadsIt(chunk)->getStringAttribute("presetName"))
        throw HostError("the plug-in did not take the state: it gives back the state it had before");
    return result;
}
} // namespace zezi::host
