/*
 * Reads and edits the XML inside a saved state's chunk by searching its text, without an XML
 * parser. parse checks the header and finds the root's start tag, findAttribute locates a value
 * within that tag, and withText builds a new chunk with the length rewritten. Whatever follows the
 * text's zero byte is carried over unchanged. A chunk that does not parse gives no value, or an
 * empty vector from the functions that rewrite.
 */
#include "StateText.h"

#include <cstdint>
#include <cstring>

namespace zezi::hostcalls
{
namespace
{
// Four bytes of marker, then four of text length.
constexpr std::size_t headerSize = 8;

// The XML text and where the root's start tag ends; none when the chunk is not the plug-in's.
struct Parsed
{
    std::string text;
    std::size_t rootTagEnd;
    std::size_t suffixStart;
};

std::optional<Parsed> parse(const std::vector<char>& chunk)
{
    if (chunk.size() < headerSize || std::memcmp(chunk.data(), "VC2!", 4) != 0)
        return std::nullopt;
    std::uint32_t size = 0;
    // The length is stored lowest byte first, so it is read from the last byte back: 2c 01 00 00
    // gives 300. The cast keeps bytes above 0x7f from turning negative.
    for (int i = 3; i >= 0; --i)
        size = (size << 8) | static_cast<unsigned char>(chunk[4 + static_cast<std::size_t>(i)]);
    // Equality is refused too, to leave room for the zero after the text: a chunk of 109 bytes
    // holds at most 100 of text, and then its suffix is empty.
    if (size == 0 || size >= chunk.size() - headerSize)
        return std::nullopt;
    std::string text(chunk.data() + headerSize, size);
    auto start = text.find('<');
    // Steps over the XML declaration and comments to reach the root element.
    while (start != std::string::npos &&
           (text.compare(start, 2, "<?") == 0 || text.compare(start, 4, "<!--") == 0))
        start = text.find('<', start + 1);
    const auto end = start == std::string::npos ? start : text.find('>', start);
    if (end == std::string::npos)
        return std::nullopt;
    return Parsed{std::move(text), end, headerSize + size + 1};
}

// Where the attribute's value starts and ends inside the root's start tag.
std::optional<std::pair<std::size_t, std::size_t>> findAttribute(const Parsed& p, const std::string& name)
{
    // The leading space keeps a name from matching the tail of a longer one, as Name would in
    // presetName.
    const auto key = " " + name + "=\"";
    const auto at = p.text.find(key);
    // A match beyond the root's start tag belongs to an element inside it.
    if (at == std::string::npos || at > p.rootTagEnd)
        return std::nullopt;
    const auto from = at + key.size();
    const auto to = p.text.find('"', from);
    if (to == std::string::npos)
        return std::nullopt;
    return std::make_pair(from, to);
}

// The chunk with `text` in place of the parsed one: header, text, its zero, then the wrapper's suffix.
std::vector<char> withText(const std::vector<char>& chunk, const Parsed& p, const std::string& text)
{
    const auto size = static_cast<std::uint32_t>(text.size());
    std::vector<char> out(chunk.begin(), chunk.begin() + 4);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((size >> (8 * i)) & 0xff));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\0');
    // suffixStart counts in the original chunk, so it holds even after the parsed text has changed
    // length.
    out.insert(out.end(), chunk.begin() + static_cast<std::ptrdiff_t>(p.suffixStart), chunk.end());
    return out;
}
} // namespace

std::optional<std::string> StateText::rootAttribute(const std::vector<char>& chunk, const std::string& name)
{
    const auto p = parse(chunk);
    if (!p)
        return std::nullopt;
    const auto span = findAttribute(*p, name);
    if (!span)
        return std::nullopt;
    return p->text.substr(span->first, span->second - span->first);
}

std::vector<char> StateText::withRootAttribute(const std::vector<char>& chunk, const std::string& name,
                                               const std::string& value)
{
    auto p = parse(chunk);
    if (!p)
        return {};
    // The value goes in as it stands, so it must already be escaped for XML; rootAttribute
    // likewise returns it unescaped by nobody, just as stored.
    if (const auto span = findAttribute(*p, name))
        p->text.replace(span->first, span->second - span->first, value);
    else
    {
        // A new attribute must go before the slash of a self-closing tag: <a/> becomes <a
        // name="v"/>, while <a> takes it right before the bracket.
        const bool selfClosing = p->rootTagEnd > 0 && p->text[p->rootTagEnd - 1] == '/';
        p->text.insert(p->rootTagEnd - (selfClosing ? 1 : 0), " " + name + "=\"" + value + "\"");
    }
    return withText(chunk, *p, p->text);
}

std::vector<char> StateText::withXml(const std::vector<char>& chunk, const std::string& xml)
{
    // The old chunk supplies the marker and the suffix; the new XML is not examined.
    const auto p = parse(chunk);
    return p ? withText(chunk, *p, xml) : std::vector<char>();
}
} // namespace zezi::hostcalls
