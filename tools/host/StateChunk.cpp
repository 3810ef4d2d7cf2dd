#include "StateChunk.h"

#include "HostError.h"
#include "OutputFile.h"
#include "processor/state/QMXmlMending.h"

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
std::unique_ptr<juce::XmlElement> parseWholeDocument(const juce::String& text, const std::string& what)
{
    juce::XmlDocument document(text);
    auto xml = document.getDocumentElement();
    const auto reason = document.getLastParseError();
    if (xml == nullptr || reason.isNotEmpty())
        throw HostError(what + " (" + (reason.isEmpty() ? "it holds no element" : reason.toStdString()) +
                        ")");
    if (!text.trimEnd().endsWithChar('>'))
        throw HostError(what + " (it ends before the closing '>': the text is cut short)");
    return xml;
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

    const auto textSize = static_cast<std::size_t>(readLittleEndian32(bytes + 4));
    if (textSize == 0 || textSize > size - 8)
        throw HostError("the state chunk is truncated: it announces " + std::to_string(textSize) +
                        " bytes of text but holds " + std::to_string(size - 8));

    // The stored length counts the terminating zero; stop at the first zero either way.
    const auto* text = bytes + 8;
    const auto* end = static_cast<const char*>(std::memchr(text, 0, textSize));
    const auto length = end != nullptr ? static_cast<std::size_t>(end - text) : textSize;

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

std::unique_ptr<juce::XmlElement> StateChunk::readFile(const juce::File& file)
{
    const auto bytes = readStateBytes(file);
    try
    {
        if (isBinaryChunk(bytes))
            return toXml(bytes.getData(), bytes.getSize());
        return parseWholeDocument(mendedText(static_cast<const char*>(bytes.getData()), bytes.getSize()),
                                  "not a valid XML document");
    }
    catch (const HostError& e)
    {
        throw HostError("bad state file " + HostError::quoted(file.getFullPathName().toStdString()) + ": " +
                        e.what());
    }
}

juce::MemoryBlock StateChunk::readChunkFile(const juce::File& file)
{
    auto bytes = readStateBytes(file);
    if (isBinaryChunk(bytes))
    {
        bytes.setSize(sizeWithoutPrivateData(bytes.getData(), bytes.getSize()));
        return bytes;
    }
    juce::MemoryOutputStream chunk;
    chunk.writeInt(static_cast<int>(xmlMagic));
    chunk.writeInt(static_cast<int>(bytes.getSize() + 1));
    chunk.write(bytes.getData(), bytes.getSize());
    chunk.writeByte(0);
    return chunk.getMemoryBlock();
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
