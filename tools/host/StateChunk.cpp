#include "StateChunk.h"

#include "HostError.h"
#include "OutputFile.h"
#include "processor/state/QMXmlMending.h"
#include "processor/state/QMXmlReader.h"

#include <cstring>

namespace zezi::host
{
namespace
{
constexpr const char* privateDataMagic = "JUCEPrivateData";
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentTag = "IComponent";

std::uint32_t readLittleEndian32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return juce::ByteOrder::swapIfBigEndian(v);
}

std::uint64_t readLittleEndian64(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return juce::ByteOrder::swapIfBigEndian(v);
}

// The XML parser gives back what it could read of a document cut short, so a text must also end in the
// '>' that closes its root (or a comment or instruction after it) to count as whole.
bool isCutShort(const juce::String& text)
{
    return !text.trimEnd().endsWithChar('>');
}

constexpr const char* cutShort = "it ends before the closing '>': the text is cut short";

std::unique_ptr<juce::XmlElement> parseWholeDocument(const juce::String& text, const std::string& what)
{
    juce::XmlDocument document(text);
    auto xml = document.getDocumentElement();
    const auto reason = document.getLastParseError();
    if (xml == nullptr || reason.isNotEmpty())
        throw HostError(what + " (" + (reason.isEmpty() ? "it holds no element" : reason.toStdString()) +
                        ")");
    if (isCutShort(text))
        throw HostError(what + " (" + cutShort + ")");
    return xml;
}

// The text of a binary chunk of `size` bytes (without JUCE's suffix, its magic checked), up to its first
// zero; throws HostError when its stated length runs past its end.
std::pair<const char*, std::size_t> chunkText(const char* bytes, std::size_t size)
{
    const auto textSize = static_cast<std::size_t>(readLittleEndian32(bytes + 4));
    if (textSize == 0 || textSize > size - 8)
        throw HostError("the state chunk is truncated: it announces " + std::to_string(textSize) +
                        " bytes of text but holds " + std::to_string(size - 8));
    // The stored length counts the terminating zero; stop at the first zero either way.
    const auto* text = bytes + 8;
    const auto* end = static_cast<const char*>(std::memchr(text, 0, textSize));
    return {text, end != nullptr ? static_cast<std::size_t>(end - text) : textSize};
}

juce::String mendedText(const char* bytes, std::size_t size)
{
    const auto mended = QMXmlMending::mendedText({bytes, size});
    return juce::String::fromUTF8(mended.data(), static_cast<int>(mended.size()));
}

// The bytes of a state file; throws HostError when it is missing, empty, too large or unreadable.
juce::MemoryBlock readStateBytes(const juce::File& file)
{
    const auto path = HostError::quoted(file.getFullPathName().toStdString());
    if (file.isDirectory())
        throw HostError("cannot read state file " + path + ": it is a folder");
    if (!file.existsAsFile())
        throw HostError("state file not found: " + path);
    if (file.getSize() <= 0)
        throw HostError("state file is empty: " + path);
    if (static_cast<std::uint64_t>(file.getSize()) > StateChunk::maxStateBytes)
        throw HostError("state file is too large: " + path);

    juce::MemoryBlock bytes;
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        throw HostError("cannot read state file " + path + ": " +
                        stream.getStatus().getErrorMessage().toStdString());
    if (stream.readIntoMemoryBlock(bytes) != static_cast<std::size_t>(file.getSize()))
        throw HostError("cannot read state file " + path + ": it changed or could not be read whole");
    return bytes;
}

bool isBinaryChunk(const juce::MemoryBlock& bytes)
{
    return bytes.getSize() >= 4 &&
           readLittleEndian32(static_cast<const char*>(bytes.getData())) == StateChunk::xmlMagic;
}

// Throws HostError when a chunk's stated length runs past its end or its text stops before the '>' that
// closes its root, without parsing it.
void throwIfCutShort(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const char*>(bytes.getData());
    std::pair<const char*, std::size_t> text{data, bytes.getSize()};
    if (isBinaryChunk(bytes))
    {
        const auto size = StateChunk::sizeWithoutPrivateData(data, bytes.getSize());
        if (size < 8)
            throw HostError("the state chunk is truncated: it holds no length");
        text = chunkText(data, size);
    }
    if (isCutShort(juce::String::fromUTF8(text.first, static_cast<int>(text.second))))
        throw HostError(cutShort);
}

// The plug-in chunk of a state file's bytes: a binary chunk without JUCE's private-data suffix, or the
// XML text framed as the plug-in frames it.
juce::MemoryBlock chunkOf(juce::MemoryBlock bytes)
{
    if (isBinaryChunk(bytes))
    {
        bytes.setSize(StateChunk::sizeWithoutPrivateData(bytes.getData(), bytes.getSize()));
        return bytes;
    }
    juce::MemoryOutputStream chunk;
    chunk.writeInt(static_cast<int>(StateChunk::xmlMagic));
    chunk.writeInt(static_cast<int>(bytes.getSize() + 1));
    chunk.write(bytes.getData(), bytes.getSize());
    chunk.writeByte(0);
    return chunk.getMemoryBlock();
}
} // namespace

juce::MemoryBlock StateChunk::fromXml(const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(xml, chunk);
    return chunk;
}

std::size_t StateChunk::sizeWithoutPrivateData(const void* data, std::size_t size)
{
    // Layout of the suffix: int64 0, private data, int64 private-data size, "JUCEPrivateData".
    const auto magicSize = std::strlen(privateDataMagic);
    const auto overhead = magicSize + 2 * sizeof(std::uint64_t);
    if (data == nullptr || size < overhead)
        return size;

    const auto* bytes = static_cast<const char*>(data);
    if (std::memcmp(bytes + size - magicSize, privateDataMagic, magicSize) != 0)
        return size;

    const auto privateSize = readLittleEndian64(bytes + size - magicSize - sizeof(std::uint64_t));
    if (privateSize > size - overhead)
        return size;

    return size - overhead - static_cast<std::size_t>(privateSize);
}

std::unique_ptr<juce::XmlElement> StateChunk::toXml(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        throw HostError("the state is empty");
    if (size > maxStateBytes)
        throw HostError("the state is larger than " + std::to_string(maxStateBytes) + " bytes");

    size = sizeWithoutPrivateData(data, size);
    const auto* bytes = static_cast<const char*>(data);

    if (size < 8 || readLittleEndian32(bytes) != xmlMagic)
        throw HostError("the state is not an XML state chunk (bad magic number)");

    const auto [text, length] = chunkText(bytes, size);
    return parseWholeDocument(mendedText(text, length), "the state chunk holds no valid XML");
}

juce::MemoryBlock StateChunk::componentStateFromHostState(const juce::MemoryBlock& hostState)
{
    auto head =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    if (head == nullptr || !head->hasTagName(hostStateTag))
        throw HostError("the VST3 host state is not a " + std::string(hostStateTag) + " element");

    auto* component = head->getChildByName(componentTag);
    if (component == nullptr)
        throw HostError("the plug-in returned no component state");

    juce::MemoryBlock state;
    if (!state.fromBase64Encoding(component->getAllSubText()))
        throw HostError("the VST3 component state is not valid base64");
    return state;
}

juce::MemoryBlock StateChunk::hostStateFromComponentState(const juce::MemoryBlock& componentState)
{
    juce::XmlElement head(hostStateTag);
    head.createNewChildElement(componentTag)->addTextElement(componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary(head, hostState);
    return hostState;
}

std::unique_ptr<juce::XmlElement> StateChunk::asThePluginReadsIt(const juce::MemoryBlock& chunk)
{
    if (chunk.getSize() > QMXmlReader::maxBytes + 9)
        throw HostError("the plug-in refuses it: it is larger than the " +
                        std::to_string(QMXmlReader::maxBytes / (1024 * 1024)) +
                        " MB a state of the plug-in takes");
    if (auto xml = QMXmlReader::fromChunk(chunk.getData(), chunk.getSize()))
        return xml;
    if (chunk.getSize() > 8 &&
        QMXmlReader::scanDepth(static_cast<const char*>(chunk.getData()) + 8, chunk.getSize() - 8) < 0)
        throw HostError(
            "the plug-in refuses it: it nests elements deeper than " + std::to_string(QMXmlReader::maxDepth) +
            " levels, holds a document type declaration or an unterminated tag, or holds more than " +
            std::to_string(QMXmlReader::maxElements) + " elements or " +
            std::to_string(QMXmlReader::maxAttributes) + " attributes");
    throw HostError("the plug-in refuses it: its reader finds no XML element in it");
}

std::unique_ptr<juce::XmlElement> StateChunk::readFile(const juce::File& file)
{
    const auto bytes = readStateBytes(file);
    try
    {
        // The plug-in's reader alone, so that the host takes what the plug-in takes from the same file,
        // encodings and stray bytes included. Its refusal names the plug-in's limits; a chunk or text cut
        // short is said as such.
        try
        {
            return asThePluginReadsIt(chunkOf(bytes));
        }
        catch (const HostError&)
        {
            throwIfCutShort(bytes);
            throw;
        }
    }
    catch (const HostError& e)
    {
        throw HostError("bad state file " + HostError::quoted(file.getFullPathName().toStdString()) + ": " +
                        e.what());
    }
}

juce::MemoryBlock StateChunk::readChunkFile(const juce::File& file)
{
    return chunkOf(readStateBytes(file));
}

void StateChunk::writeFile(const juce::XmlElement& xml, const juce::File& file)
{
    const juce::XmlElement::TextFormat format; // UTF-8 with the XML declaration, no DTD
    const auto text = xml.toString(format).toStdString();
    OutputFile out(file, "state file");
    out.write(text.data(), text.size());
    out.finish();
}
} // namespace zezi::host
