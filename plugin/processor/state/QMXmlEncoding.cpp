/*
 * Turns bytes into UTF-8 according to their opening mark: UTF-16 is decoded unit by unit and
 * encoded again, while other bytes are copied without a check that they are valid. Both paths stop
 * at the first zero character. Only a strict reading of UTF-16 can end without a result.
 */
#include "processor/state/QMXmlEncoding.h"

#include <cstring>

namespace
{
constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";
constexpr char32_t replacementCharacter = 0xFFFD;

// Callers pass no surrogate and nothing above U+10FFFF, so four bytes are enough. U+20AC becomes
// E2 82 AC.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian, QMXmlEncoding::Reading reading)
{
    const bool strict = reading == QMXmlEncoding::Reading::strict;
    const auto unitAt = [&](std::size_t i)
    {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    std::string out;
    // Two bytes in give at most three out, so the string need not grow.
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
    {
        const auto unit = unitAt(i);
        if (unit == 0)
            return out;
        if (unit < 0xD800 || unit > 0xDFFF)
        {
            appendUtf8(out, unit);
            continue;
        }
        if (unit <= 0xDBFF && i + 3 < bytes.size())
            if (const auto low = unitAt(i + 2); low >= 0xDC00 && low <= 0xDFFF)
            {
                // In hexadecimal, D83D DE00 gives 10000 + F400 + 200 = 1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        if (strict)
            return std::nullopt;
        // Only this unit is used up; the one after it is read on its own.
        appendUtf8(out, replacementCharacter);
    }
    // A lone last byte: the framing's terminating zero after the text, else half a character.
    if (i < bytes.size() && bytes[i] != 0 && strict)
        return std::nullopt;
    return out;
}
} // namespace

std::optional<std::string> QMXmlEncoding::toUtf8(std::string_view bytes, Reading reading)
{
    if (bytes.size() >= 2 && (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF"))
        return fromUtf16(bytes.substr(2), bytes[0] == '\xFE', reading);
    if (bytes.substr(0, utf8Mark.size()) == utf8Mark)
        bytes.remove_prefix(utf8Mark.size());
    // An empty view may hold a null pointer, which strnlen must not get.
    if (bytes.empty())
        return std::string();
    return std::string(bytes.substr(0, ::strnlen(bytes.data(), bytes.size())));
}
