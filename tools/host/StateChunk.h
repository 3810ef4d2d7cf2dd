#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

namespace zezi::host
{
/** Converts between the plug-in's own state XML and the byte framings around it.

    The plug-in writes its state as a binary chunk: a four-byte magic, a 32-bit length, the XML text in
    UTF-8 and a terminating zero. JUCE's VST3 wrapper appends its private data to that chunk, and JUCE's
    VST3 hosting wraps the component state in a "VST3PluginState" XML element, base64 encoded. */
class StateChunk
{
public:
    static constexpr std::uint32_t xmlMagic = 0x21324356;

    /** Largest state the host accepts from a file or a plug-in. */
    static constexpr std::size_t maxStateBytes = 64 * 1024 * 1024;

    /** The plug-in chunk for an XML element. */
    static juce::MemoryBlock fromXml(const juce::XmlElement& xml);

    /** The XML element of a plug-in chunk, with or without JUCE's private-data suffix; throws HostError. */
    static std::unique_ptr<juce::XmlElement> toXml(const void* data, std::size_t size);

    /** The size of the plug-in's part of a chunk: the whole size when no valid private-data suffix ends it.
     */
    static std::size_t sizeWithoutPrivateData(const void* data, std::size_t size);

    /** The VST3 component state inside the state JUCE's VST3 hosting writes; throws HostError. */
    static juce::MemoryBlock componentStateFromHostState(const juce::MemoryBlock& hostState);

    /** Wraps a VST3 component state the way JUCE's VST3 hosting expects it in setStateInformation. */
    static juce::MemoryBlock hostStateFromComponentState(const juce::MemoryBlock& componentState);

    /** Reads a state file holding the XML text or a binary plug-in chunk as the plug-in reads it (its
        encodings, and bytes that are not UTF-8 mended, so that no such name reaches JUCE's string pool,
        which takes a name with a stray byte for another one: "ModControl1\xB0" for "ModControl10");
        throws HostError. */
    static std::unique_ptr<juce::XmlElement> readFile(const juce::File& file);

    /** The plug-in chunk a state file holds, its bytes as they are: a binary chunk without JUCE's
        private-data suffix, or the XML text framed as the plug-in frames it; throws HostError. */
    static juce::MemoryBlock readChunkFile(const juce::File& file);

    /** The root element the plug-in reads from a chunk, read by the plug-in's own reader, so that the host
        takes exactly what the plug-in takes; throws HostError saying why the plug-in would refuse it. */
    static std::unique_ptr<juce::XmlElement> asThePluginReadsIt(const juce::MemoryBlock& chunk);

    /** Writes the XML element as a UTF-8 XML document; throws HostError. */
    static void writeFile(const juce::XmlElement& xml, const juce::File& file);
};
} // namespace zezi::host
