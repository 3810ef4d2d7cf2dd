#include "processor/state/QMXmlReader.h"

#include <cstring>
#include <string_view>

namespace
{
bool startsWith(std::string_view text, std::size_t at, std::string_view prefix)
{
    return text.compare(at, prefix.size(), prefix) == 0;
}

// The index just past the next occurrence of the terminator, or npos.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view terminator)
{
    const auto at = text.find(terminator, from);
    return at == std::string_view::npos ? at : at + terminator.size();
}
} // namespace

int QMXmlReader::scanDepth(const char* data, std::size_t numBytes)
{
    const std::string_view text(data, numBytes);
    constexpr auto npos = std::string_view::npos;
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < text.size())
    {
        i = text.find('<', i);
        if (i == npos)
            break;
        if (startsWith(text, i, "<!--"))
            i = skipPast(text, i + 4, "-->");
        else if (startsWith(text, i, "<![CDATA["))
            i = skipPast(text, i + 9, "]]>");
        else if (startsWith(text, i, "<!"))
            return -1; // a document type declaration: entity definitions and external files
        else if (startsWith(text, i, "<?"))
            i = skipPast(text, i + 2, "?>");
        else if (startsWith(text, i, "</"))
        {
            // The parser takes an unterminated or stray closing tag for the end of the input, which
            // would let a truncated state pass as a whole one.
            i = text.find('>', i + 2);
            if (i == npos || depth == 0)
                return -1;
            --depth;
            ++i;
            continue;
        }
        else
        {
            if (++depth > maxDepth)
                return -1;
            deepest = juce::jmax(deepest, depth);
            // The tag ends at the first '>' outside a quoted attribute value.
            char quote = 0;
            std::size_t j = i + 1;
            for (; j < text.size(); ++j)
            {
                const char c = text[j];
                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
            if (j >= text.size())
                return -1;
            if (text[j - 1] == '/')
                --depth;
            i = j + 1;
            continue;
        }
        if (i == npos)
            return -1;
    }
    // Every element must be closed: a document cut short is refused, not read in part.
    return depth == 0 ? deepest : -1;
}

std::unique_ptr<juce::XmlElement> QMXmlReader::parseText(const char* utf8, std::size_t numBytes)
{
    if (utf8 == nullptr || numBytes == 0 || numBytes > maxBytes)
        return nullptr;
    // A terminating zero (as in host chunks) ends the text; the parser would stop there as well.
    numBytes = ::strnlen(utf8, numBytes);
    if (numBytes == 0 || !juce::CharPointer_UTF8::isValidString(utf8, static_cast<int>(numBytes)))
        return nullptr;
    if (scanDepth(utf8, numBytes) < 0)
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(utf8, static_cast<int>(numBytes)));
}

std::unique_ptr<juce::XmlElement> QMXmlReader::fromChunk(const void* data, std::size_t size)
{
    if (data == nullptr || size <= 8 || size > maxBytes + 9)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != chunkMagic)
        return nullptr;
    const auto length = static_cast<std::size_t>(juce::ByteOrder::littleEndianInt(bytes + 4));
    // As the framework reads it: the stated length, but never past the data.
    const std::size_t available = juce::jmin(length, size - 8);
    if (length == 0 || length > 0x7fffffffu)
        return nullptr;
    return parseText(bytes + 8, available);
}

std::unique_ptr<juce::XmlElement> QMXmlReader::fromFile(const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return nullptr;
    const auto size = file.getSize();
    if (size <= 0 || static_cast<juce::uint64>(size) > maxBytes)
        return nullptr;
    juce::MemoryBlock contents;
    if (!file.loadFileAsData(contents) || contents.getSize() == 0 || contents.getSize() > maxBytes)
        return nullptr;
    return parseText(static_cast<const char*>(contents.getData()), contents.getSize());
}

bool QMXmlReader::writeFile(const juce::XmlElement& element, const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;
    if (!file.getParentDirectory().createDirectory())
        return false;
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        element.writeTo(out, juce::XmlElement::TextFormat()); // UTF-8 declaration, no DTD
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
