#include "processor/state/QMXmlReader.h"

#include "processor/state/QMXmlMending.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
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

bool isXmlCharacter(juce::juce_wchar c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isNameStartCharacter(juce::juce_wchar c)
{
    return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameCharacter(juce::juce_wchar c)
{
    return isNameStartCharacter(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The characters of a text as the decoder reads them, kept where `keep` says so.
template <typename Keep> std::u32string charactersOf(const juce::String& text, Keep keep)
{
    std::u32string characters;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
        if (const auto c = t.getAndAdvance(); keep(c))
            characters.push_back(static_cast<char32_t>(c));
    return characters;
}

juce::String fromCharacters(std::u32string characters)
{
    characters.push_back(0);
    return juce::String(
        juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(characters.data())));
}

// True when the text's bytes are UTF-8 in its shortest form. Text read leniently from damaged bytes can
// hold a stray byte that the decoder takes for another character (0xB0 for '0'), which a writer would
// copy out as it is.
bool isStrictUtf8(const juce::String& text)
{
    return fromCharacters(charactersOf(text, [](juce::juce_wchar) { return true; })).toStdString() ==
           text.toStdString();
}

// Names are dropped whole rather than mended: a mended name could stand for another attribute.
void copyWellFormed(const juce::XmlElement& from, juce::XmlElement& to)
{
    for (int i = 0; i < from.getNumAttributes(); ++i)
        if (const auto& name = from.getAttributeName(i); QMXmlReader::isXmlName(name))
            to.setAttribute(name, QMXmlReader::withXmlCharactersOnly(from.getAttributeValue(i)));
    for (const auto* child : from.getChildIterator())
    {
        if (child->isTextElement())
            to.addTextElement(QMXmlReader::withXmlCharactersOnly(child->getText()));
        else if (QMXmlReader::isXmlName(child->getTagName()))
            copyWellFormed(*child, *to.createNewChildElement(child->getTagName()));
    }
}
} // namespace

bool QMXmlReader::isXmlName(const juce::String& name)
{
    if (!isStrictUtf8(name))
        return false;
    auto t = name.getCharPointer();
    if (t.isEmpty() || !isNameStartCharacter(t.getAndAdvance()))
        return false;
    while (!t.isEmpty())
        if (!isNameCharacter(t.getAndAdvance()))
            return false;
    return true;
}

double QMXmlReader::finiteNumber(double value)
{
    if (std::isnan(value))
        return 0.0;
    constexpr double largest = std::numeric_limits<float>::max();
    return juce::jlimit(-largest, largest, value);
}

juce::String QMXmlReader::withXmlCharactersOnly(const juce::String& text)
{
    return fromCharacters(charactersOf(text, isXmlCharacter));
}

std::unique_ptr<juce::XmlElement> QMXmlReader::wellFormedCopy(const juce::XmlElement& element)
{
    auto copy = std::make_unique<juce::XmlElement>(element.getTagName());
    copyWellFormed(element, *copy);
    return copy;
}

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
    if (numBytes == 0 || !QMXmlMending::isUtf8({utf8, numBytes}))
        return nullptr;
    if (scanDepth(utf8, numBytes) < 0)
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(utf8, static_cast<int>(numBytes)));
}

std::unique_ptr<juce::XmlElement> QMXmlReader::parseDamagedText(const char* bytes, std::size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0 || numBytes > maxBytes)
        return nullptr;
    const auto mended = QMXmlMending::mendedText({bytes, ::strnlen(bytes, numBytes)});
    const auto root = parseText(mended.data(), mended.size());
    return root != nullptr ? wellFormedCopy(*root) : nullptr;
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
    return parseDamagedText(bytes + 8, available);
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

bool QMXmlReader::writeFile(const juce::XmlElement& element, const juce::File& file, bool createFolder)
{
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        return false;
    if (createFolder ? !file.getParentDirectory().createDirectory()
                     : !file.getParentDirectory().isDirectory())
        return false;
    juce::TemporaryFile temporary(file);
    {
        juce::FileOutputStream out(temporary.getFile());
        if (!out.openedOk())
            return false;
        wellFormedCopy(element)->writeTo(out, juce::XmlElement::TextFormat()); // UTF-8 declaration, no DTD
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temporary.overwriteTargetFileWithTemporary();
}
