#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zezi::host
{
/** One plug-in instance loaded from a built module through JUCE's own hosting, as a DAW loads it.

    A ".vst3" bundle is loaded with VST3PluginFormat, a ".so" module with VSTPluginFormat. Construct,
    use and destroy on the JUCE message thread. Failures throw HostError with a message for the user. */
class PluginHost
{
public:
    enum class Format
    {
        vst3,
        vst2
    };

    explicit PluginHost(const juce::File& module, double sampleRate = 44100.0, int blockSize = 512);
    ~PluginHost();

    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return pluginDescription; }
    Format format() const { return moduleFormat; }
    const juce::File& module() const { return moduleFile; }

    /** The plug-in's own parameters, in host order, without the wrapper's bypass and MIDI CC emulation. */
    juce::Array<juce::AudioProcessorParameter*> ownParameters() const;

    /** The parameters JUCE's VST3 wrapper adds to emulate MIDI controllers ("MIDI CC 0|0" ...). */
    juce::Array<juce::AudioProcessorParameter*> midiControllerParameters() const;

    /** The host-side bypass parameter, or none when the module offers no bypass. */
    juce::AudioProcessorParameter* bypassParameter() const;

    /** The parameter with exactly this name; throws HostError naming it when there is none. */
    juce::AudioProcessorParameter& parameter(const juce::String& name) const;

    /** Sets a parameter by name to a normalised value in 0..1; throws on an unknown name or a bad value. */
    void setParameter(const juce::String& name, float normalisedValue);

    /** Sets a parameter by name to the value the plug-in parses from the text; throws HostError when the
        plug-in reads no value from it. */
    void setParameterFromText(const juce::String& name, const juce::String& text);

    /** The plug-in's own state chunk as its getStateInformation wrote it, without any wrapper. */
    juce::MemoryBlock savePluginChunk();

    /** The plug-in's own state XML; throws HostError when the plug-in returns none. */
    std::unique_ptr<juce::XmlElement> saveState();

    /** Throws HostError, naming the file, when the plug-in cannot apply the state: its root element is not
        the one of the plug-in's own state (compared as the plug-in does, in any case), so the plug-in
        would keep its patch and the host would render that instead. */
    void checkStateApplies(const juce::XmlElement& state, const juce::File& file);

    /** Hands the state XML to the plug-in, framed as its host chunk. */
    void loadState(const juce::XmlElement& state);

    /** Hands the plug-in its own chunk, bytes as they are, as a host hands back what it stored. */
    void loadChunk(const juce::MemoryBlock& chunk);

    /** Loads the state, then runs the message loop until the plug-in's deferred restore has settled: its
        state reads back as loaded, or two consecutive reads agree after a short minimum wait, or the time
        runs out. Returns the state that results. */
    std::unique_ptr<juce::XmlElement> loadStateAndSettle(const juce::XmlElement& state, int timeoutMs = 500);

    /** The same for a chunk given as bytes, which settles once it reads back as `state`. */
    std::unique_ptr<juce::XmlElement> loadChunkAndSettle(const juce::MemoryBlock& chunk,
                                                         const juce::XmlElement& state, int timeoutMs = 500);

    /** loadChunkAndSettle for a state the plug-in must take: throws HostError when it gives back the state
        it had before a load that would have changed its preset name. */
    std::unique_ptr<juce::XmlElement> loadChunkOrRefuse(const juce::MemoryBlock& chunk,
                                                        const juce::XmlElement& state);

    static bool isMidiControllerParameterName(const juce::String& name);

    // Finds the module's plug-in now, as the first host of the process would, and keeps it for the hosts
    // made later. Finding it builds and asks the plug-in, which draws from the module's seed sequence: a
    // caller that restarts that sequence before each host does this first, so every host draws alike.
    static void findPluginOf(const juce::File& module);

private:
    juce::File moduleFile;
    Format moduleFormat = Format::vst3;
    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::PluginDescription pluginDescription;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
};
} // namespace zezi::host
