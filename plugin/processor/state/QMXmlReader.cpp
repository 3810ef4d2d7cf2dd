#include "processor/state/QMXmlReader.h"

#include "processor/state/QMXmlEncoding.h"
#include "processor/state/QMXmlMending.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

struct KeptAttribute
{
    juce::String name, value;
};

// The attributes a well-formed copy keeps, in their order: those whose names are XML names, each name
// once (in its first place, with its last value, as setting them one by one would leave them), values
// without the characters XML 1.0 forbids. One walk over the element's list: reading attributes by index
// walks the list from its start each time. `same` tells whether that is what the element holds.
std::vector<KeptAttribute> keptAttributes(const juce::XmlElement& element, bool& same)
{
    juce::NamedValueSet all;
    all.setFromXmlAttributes(element);
    std::vector<KeptAttribute> kept;
    kept.reserve(static_cast<std::size_t>(all.size()));
    // Names are pooled: one pointer per name.
    std::unordered_map<const void*, std::size_t> placeOf;
    same = true;
    for (const auto& attribute : all)
    {
        // A name read with a "base64:" prefix comes as binary data without it; the prefix is no XML name.
        const auto name = attribute.name.toString();
        if (attribute.value.isBinaryData() || !QMXmlReader::isXmlName(name))
        {
            same = false;
            continue;
        }
        const auto value = attribute.value.toString();
        auto clean = QMXmlReader::withXmlCharactersOnly(value);
        same = same && clean == value;
        const auto [at, added] = placeOf.try_emplace(name.getCharPointer().getAddress(), kept.size());
        if (added)
            kept.push_back({name, std::move(clean)});
        else
        {
            same = false;
            kept[at->second].value = std::move(clean);
        }
    }
    return kept;
}

// True when every name below the element (the element's own tag aside) is an XML name, no element
// repeats an attribute, and no text or value holds a character XML 1.0 forbids.
bool isWellFormed(const juce::XmlElement& root)
{
    std::vector<const juce::XmlElement*> pending{&root};
    while (!pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        bool same = true;
        keptAttributes(*element, same);
        if (!same)
            return false;
        for (const auto* child : element->getChildIterator())
        {
            if (child->isTextElement())
            {
                if (QMXmlReader::withXmlCharactersOnly(child->getText()) != child->getText())
                    return false;
            }
            else if (!QMXmlReader::isXmlName(child->getTagName()))
                return false;
            else
                pending.push_back(child);
        }
    }
    return true;
}

void appendEscaped(std::string& out, const juce::String& text, bool inAttribute)
{
    for (const char* c = text.toRawUTF8(); *c != 0; ++c)
    {
        switch (*c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += inAttribute ? "&quot;" : "\"";
            break;
        // The parser keeps these only as references: it would read a raw carriage return as a line feed.
        case '\t':
            out += inAttribute ? "&#9;" : "\t";
            break;
        case '\n':
            out += inAttribute ? "&#10;" : "\n";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += *c;
        }
    }
}

struct CleanText
{
    std::string text;
    std::size_t elements = 0, attributes = 0;
};

// The element as XML text keeping only what a well-formed copy keeps, its own tag replaced by "r" (the
// caller puts it back, so that a root tag the parser would not take costs nothing). Bad names are dropped
// whole rather than mended: a mended name could stand for another attribute.
CleanText cleanTextOf(const juce::XmlElement& root)
{
    CleanText out;
    // Each entry: an element to open, or (null) the end tag of the element opened before its children.
    struct Step
    {
        const juce::XmlElement* element;
        juce::String closingTag;
    };
    std::vector<Step> steps{{&root, {}}};
    while (!steps.empty())
    {
        auto step = std::move(steps.back());
        steps.pop_back();
        if (step.element == nullptr)
        {
            out.text.append("</").append(step.closingTag.toRawUTF8()).append(">");
            continue;
        }
        const auto& element = *step.element;
        if (element.isTextElement())
        {
            appendEscaped(out.text, QMXmlReader::withXmlCharactersOnly(element.getText()), false);
            continue;
        }
        const auto tag = &element == &root ? juce::String("r") : element.getTagName();
        out.text.append("<").append(tag.toRawUTF8());
        ++out.elements;
        bool same = true;
        for (const auto& attribute : keptAttributes(element, same))
        {
            out.text.append(" ").append(attribute.name.toRawUTF8()).append("=\"");
            appendEscaped(out.text, attribute.value, true);
            out.text += "\"";
            ++out.attributes;
        }
        out.text += ">";
        steps.push_back({nullptr, tag});
        // Children are pushed last to first, so that they come off in their order.
        std::vector<const juce::XmlElement*> children;
        for (const auto* child : element.getChildIterator())
            if (child->isTextElement() || QMXmlReader::isXmlName(child->getTagName()))
                children.push_back(child);
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            steps.push_back({*c, {}});
    }
    return out;
}

std::size_t countAttributes(const juce::XmlElement& root, std::size_t& elements)
{
    std::size_t attributes = 0;
    std::vector<const juce::XmlElement*> pending{&root};
    while (!pending.empty())
    {
        const auto* element = pending.back();
        pending.pop_back();
        ++elements;
        juce::NamedValueSet all;
        all.setFromXmlAttributes(*element);
        attributes += static_cast<std::size_t>(all.size());
        for (const auto* child : element->getChildIterator())
            if (!child->isTextElement())
                pending.push_back(child);
    }
    return attributes;
}

// The copy built name by name, for the odd tree whose clean text the parser does not read back whole
// (names the parser takes for no names). Only trees built in memory can hold such names; setting
// attributes one by one searches the list each time, which the sizes these trees have make no matter.
void copyByName(const juce::XmlElement& from, juce::XmlElement& to)
{
    bool same = true;
    for (const auto& attribute : keptAttributes(from, same))
        to.setAttribute(attribute.name, attribute.value);
    for (const auto* child : from.getChildIterator())
    {
        if (child->isTextElement())
            to.addTextElement(QMXmlReader::withXmlCharactersOnly(child->getText()));
        else if (QMXmlReader::isXmlName(child->getTagName()))
            copyByName(*child, *to.createNewChildElement(child->getTagName()));
    }
}

// The root element of a UTF-8 text, or none when the text is refused or does not parse.
std::unique_ptr<juce::XmlElement> parseUtf8(std::string_view text)
{
    if (text.empty() || text.size() > QMXmlReader::maxBytes || !QMXmlMending::isUtf8(text) ||
        QMXmlReader::scanDepth(text.data(), text.size()) < 0)
        return nullptr;
    return juce::parseXML(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
}

// The well-formed copy of an element that is not well-formed: its clean text parsed again, which builds
// the copy in one pass (setting attributes and appending children one by one would search and walk the
// lists each time).
std::unique_ptr<juce::XmlElement> cleanCopyOf(const juce::XmlElement& element)
{
    const auto clean = cleanTextOf(element);
    if (auto copy =
            juce::parseXML(juce::String::fromUTF8(clean.text.data(), static_cast<int>(clean.text.size()))))
    {
        std::size_t elements = 0;
        if (countAttributes(*copy, elements) == clean.attributes && elements == clean.elements)
        {
            copy->setTagName(element.getTagName());
            return copy;
        }
    }
    auto copy = std::make_unique<juce::XmlElement>(element.getTagName());
    copyByName(element, *copy);
    return copy;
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
    return isWellFormed(element) ? std::make_unique<juce::XmlElement>(element) : cleanCopyOf(element);
}

int QMXmlReader::scanDepth(const char* data, std::size_t numBytes)
{
    const std::string_view text(data, numBytes);
    constexpr auto npos = std::string_view::npos;
    int depth = 0;
    int deepest = 0;
    std::size_t elements = 0, attributes = 0;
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
            if (++depth > maxDepth || ++elements > maxElements)
                return -1;
            deepest = juce::jmax(deepest, depth);
            // The tag ends at the first '>' outside a quoted attribute value; each attribute has its '='.
            char quote = 0;
            std::size_t own = 0;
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
                else if (c == '=' && (++attributes > maxAttributes || ++own > maxAttributesPerElement))
                    return -1;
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

std::unique_ptr<juce::XmlElement> QMXmlReader::parseText(const char* bytes, std::size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0 || numBytes > maxBytes)
        return nullptr;
    const auto text = QMXmlEncoding::toUtf8({bytes, numBytes}, QMXmlEncoding::Reading::strict);
    return text.has_value() ? parseUtf8(*text) : nullptr;
}

std::unique_ptr<juce::XmlElement> QMXmlReader::parseDamagedText(const char* bytes, std::size_t numBytes)
{
    if (bytes == nullptr || numBytes == 0 || numBytes > maxBytes)
        return nullptr;
    const auto text = QMXmlEncoding::toUtf8({bytes, numBytes}, QMXmlEncoding::Reading::lenient);
    auto root = parseUtf8(QMXmlMending::mendedText(text.value_or(std::string())));
    return root == nullptr || isWellFormed(*root) ? std::move(root) : cleanCopyOf(*root);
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

namespace
{
// The bytes of a file the reader takes: none when it is missing, empty, too large or unreadable.
std::optional<juce::MemoryBlock> readableBytes(const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return std::nullopt;
    const auto size = file.getSize();
    if (size <= 0 || static_cast<juce::uint64>(size) > QMXmlReader::maxBytes)
        return std::nullopt;
    juce::MemoryBlock contents;
    if (!file.loadFileAsData(contents) || contents.getSize() == 0 ||
        contents.getSize() > QMXmlReader::maxBytes)
        return std::nullopt;
    return contents;
}
} // namespace

std::unique_ptr<juce::XmlElement> QMXmlReader::fromFile(const juce::File& file)
{
    const auto contents = readableBytes(file);
    return contents ? parseDamagedText(static_cast<const char*>(contents->getData()), contents->getSize())
                    : nullptr;
}

std::unique_ptr<juce::XmlElement> QMXmlReader::fromFileToRewrite(const juce::File& file)
{
    const auto contents = readableBytes(file);
    return contents ? parseText(static_cast<const char*>(contents->getData()), contents->getSize()) : nullptr;
}
