/*
 * Decodes the bytes to code points, then walks them once with a recursive-descent parser and
 * reports the first fault as text, or an empty string. The parsing methods share one cursor: each
 * starts on its construct's first character, moves past the construct on success, and on failure
 * records a message and returns false, which callers pass straight up. An element and its content
 * call each other, one level for each nested tag. No tree is built, so the result is a verdict and
 * nothing else.
 */
#pragma once

// A strict XML 1.0 well-formedness check, stricter than the framework's lenient reader: the text must be
// valid UTF-8 made of XML characters only, names must follow the Name production, every reference must
// be one of the five predefined entities or a character reference to an XML character, attributes must
// be unique and quoted, tags must nest. Document type declarations are refused (our files carry none).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace strictxml
{
namespace detail
{
// Leaves out the control characters except tab, line feed and carriage return, the surrogates, and
// U+FFFE and U+FFFF.
inline bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The colon counts as an ordinary letter here, so namespace prefixes are not checked. The gaps at
// U+00D7 and U+00F7 keep the multiplication and division signs out of names.
inline bool isNameStartChar(char32_t c)
{
    return c == ':' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-' and '.' may continue a name but not begin it: "a-1" passes, "1a" does not.
inline bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

inline bool isSpace(char32_t c)
{
    return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. False on any fault.
inline bool decodeUtf8(std::string_view bytes, std::u32string& out)
{
    for (std::size_t i = 0; i < bytes.size();)
    {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        // `minimum` is the smallest code point that needs this many bytes, which exposes overlong
        // forms: C0 AF decodes to 0x2F, below 0x80, and is refused.
        char32_t c = 0, minimum = 0;
        if (b0 < 0x80)
            c = b0;
        else if ((b0 & 0xE0) == 0xC0)
            extra = 1, c = b0 & 0x1F, minimum = 0x80;
        else if ((b0 & 0xF0) == 0xE0)
            extra = 2, c = b0 & 0x0F, minimum = 0x800;
        else if ((b0 & 0xF8) == 0xF0)
            extra = 3, c = b0 & 0x07, minimum = 0x10000;
        else
            return false;
        // The last byte of the sequence must exist before the loop below reads it: E2 82 at the
        // end of the text gives 0 + 2 >= 2 and fails.
        if (i + static_cast<std::size_t>(extra) >= bytes.size())
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const auto b = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((b & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            c = (c << 6) | (b & 0x3F);
        }
        // The upper bound is still needed, as lead bytes F5 to F7 pass the mask above.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// Good for one run: neither the cursor nor the first error is ever reset.
class Checker
{
public:
    explicit Checker(std::u32string t) : text(std::move(t)) {}

    std::string run()
    {
        // The whole text is scanned first, so the later steps need not test raw characters again.
        // Character references are tested where they are decoded.
        for (const char32_t c : text)
            if (!isXmlChar(c))
                return "a character XML 1.0 forbids: U+" + hex(c);
        // The space after "<?xml" tells the declaration from a target such as "xml-stylesheet",
        // which is left to misc(). A declaration that is not at the very start also ends up there
        // and is refused.
        if (starts(U"<?xml") && pos + 5 < text.size() && isSpace(text[pos + 5]))
        {
            const auto end = text.find(U"?>", pos);
            if (end == std::u32string::npos)
                return "unterminated XML declaration";
            pos = end + 2;
        }
        if (!misc())
            return error;
        if (!starts(U"<"))
            return "no root element";
        if (!element())
            return error;
        if (!misc())
            return error;
        // A second root element or stray text stops misc() before the end and is caught here.
        if (pos != text.size())
            return "content after the root element";
        return {};
    }

private:
    // Six digits, zero-padded: U+1F600 gives "01F600".
    static std::string hex(char32_t c)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string s;
        for (int shift = 20; shift >= 0; shift -= 4)
            s += digits[(c >> shift) & 0xF];
        return s;
    }

    // Returns false so that callers can return its result directly. The first message wins, and
    // its position counts code points from 0, not bytes.
    bool fail(std::string message)
    {
        if (error.empty())
            error = message + " (at character " + std::to_string(pos) + ")";
        return false;
    }

    // Past the end there is too little text to match, so the answer is false. `pos` may equal the
    // size but must not exceed it, or compare() throws.
    bool starts(std::u32string_view s) const { return text.compare(pos, s.size(), s) == 0; }

    void skipSpace()
    {
        while (pos < text.size() && isSpace(text[pos]))
            ++pos;
    }

    bool name(std::u32string& out)
    {
        if (pos >= text.size() || !isNameStartChar(text[pos]))
            return fail("not a name");
        const auto start = pos;
        while (pos < text.size() && isNameChar(text[pos]))
            ++pos;
        out = text.substr(start, pos - start);
        return true;
    }

    bool comment()
    {
        // The search starts behind the opening "<!--", so its own dashes cannot close it. The
        // first "--" has to be the end: both "<!-- a -- b -->" and a comment ending in "--->"
        // fail.
        const auto end = text.find(U"--", pos + 4);
        if (end == std::u32string::npos || end + 2 >= text.size() || text[end + 2] != '>')
            return fail("bad comment");
        pos = end + 3;
        return true;
    }

    bool processingInstruction()
    {
        pos += 2;
        std::u32string target;
        if (!name(target))
            return false;
        // Setting bit 0x20 folds ASCII capitals, so "XML" and "Xml" are refused like "xml". Longer
        // targets pass.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l')
            return fail("misplaced XML declaration");
        const auto end = text.find(U"?>", pos);
        if (end == std::u32string::npos)
            return fail("unterminated processing instruction");
        pos = end + 2;
        return true;
    }

    // Serves both before and after the root element. Comments are tested before the general "<!",
    // which would otherwise report them as a document type. Anything unrecognised is left for the
    // caller to judge.
    bool misc()
    {
        for (;;)
        {
            skipSpace();
            if (starts(U"<!--"))
            {
                if (!comment())
                    return false;
            }
            else if (starts(U"<?"))
            {
                if (!processingInstruction())
                    return false;
            }
            else if (starts(U"<!"))
                return fail("document type declaration");
            else
                return true;
        }
    }

    bool reference()
    {
        const auto end = text.find(';', pos);
        if (end == std::u32string::npos)
            return fail("unterminated reference");
        // The text between '&' and ';': "&#65;" gives "#65".
        const auto body = text.substr(pos + 1, end - pos - 1);
        if (body == U"lt" || body == U"gt" || body == U"amp" || body == U"apos" || body == U"quot")
        {
            pos = end + 1;
            return true;
        }
        if (body.size() < 2 || body[0] != '#')
            return fail("unknown entity");
        // A capital 'X' is not a hex marker; it falls through to the digit loop and fails there.
        const bool isHex = body[1] == 'x';
        const std::size_t first = isHex ? 2 : 1;
        if (first >= body.size())
            return fail("empty character reference");
        char32_t value = 0;
        for (std::size_t i = first; i < body.size(); ++i)
        {
            const char32_t d = body[i];
            int digit = -1;
            if (d >= '0' && d <= '9')
                digit = static_cast<int>(d - '0');
            else if (isHex && d >= 'a' && d <= 'f')
                digit = static_cast<int>(d - 'a' + 10);
            else if (isHex && d >= 'A' && d <= 'F')
                digit = static_cast<int>(d - 'A' + 10);
            if (digit < 0)
                return fail("bad character reference");
            // "&#x41;" goes 4, then 4 * 16 + 1 = 65. Testing the range after each digit keeps the
            // next multiplication within 32 bits, however many digits follow.
            value = value * (isHex ? 16u : 10u) + static_cast<char32_t>(digit);
            if (value > 0x10FFFF)
                return fail("character reference out of range");
        }
        // A number in range can still be forbidden, such as 0 or a surrogate.
        if (!isXmlChar(value))
            return fail("character reference to a character XML 1.0 forbids: U+" + hex(value));
        pos = end + 1;
        return true;
    }

    bool attributeValue()
    {
        if (pos >= text.size() || (text[pos] != '"' && text[pos] != '\''))
            return fail("unquoted attribute value");
        // The value ends at the same kind of quote, so the other kind may stand inside it.
        const char32_t quote = text[pos++];
        while (pos < text.size() && text[pos] != quote)
        {
            if (text[pos] == '<')
                return fail("'<' in an attribute value");
            if (text[pos] == '&')
            {
                // Moves past the whole reference, so "&quot;" does not end the value.
                if (!reference())
                    return false;
            }
            else
                ++pos;
        }
        if (pos >= text.size())
            return fail("unterminated attribute value");
        ++pos;
        return true;
    }

    bool element()
    {
        ++pos; // '<'
        std::u32string tag;
        if (!name(tag))
            return false;
        std::vector<std::u32string> seen;
        for (;;)
        {
            // Remembered to prove that space was skipped: in a="1"b="2" the cursor has not moved
            // when b is reached, which is an error unless the tag closes there.
            const auto before = pos;
            skipSpace();
            if (starts(U"/>"))
            {
                pos += 2;
                return true;
            }
            if (starts(U">"))
            {
                ++pos;
                break;
            }
            if (pos == before)
                return fail("no space before an attribute");
            std::u32string attribute;
            if (!name(attribute))
                return false;
            // Names are compared as written, prefix included.
            for (const auto& s : seen)
                if (s == attribute)
                    return fail("repeated attribute");
            seen.push_back(attribute);
            skipSpace();
            if (!starts(U"="))
                return fail("no '=' after an attribute name");
            ++pos;
            skipSpace();
            if (!attributeValue())
                return false;
        }
        return content(tag);
    }

    bool content(const std::u32string& tag)
    {
        while (pos < text.size())
        {
            // The longer openings are tested before the plain '<', which would take them for a
            // start tag.
            if (starts(U"</"))
            {
                pos += 2;
                std::u32string closing;
                if (!name(closing))
                    return false;
                skipSpace();
                // The names must match exactly, case included; space may follow the name but not
                // precede it.
                if (closing != tag || !starts(U">"))
                    return fail("mismatched end tag");
                ++pos;
                return true;
            }
            if (starts(U"<!--"))
            {
                if (!comment())
                    return false;
            }
            else if (starts(U"<![CDATA["))
            {
                // Everything up to the first "]]>" is skipped unparsed, so '<' and '&' are plain
                // text here.
                const auto end = text.find(U"]]>", pos);
                if (end == std::u32string::npos)
                    return fail("unterminated CDATA section");
                pos = end + 3;
            }
            else if (starts(U"<?"))
            {
                if (!processingInstruction())
                    return false;
            }
            else if (starts(U"<"))
            {
                if (!element())
                    return false;
            }
            else if (text[pos] == '&')
            {
                if (!reference())
                    return false;
            }
            else if (starts(U"]]>"))
                return fail("']]>' in text");
            else
                ++pos;
        }
        // The text ran out before this tag was closed.
        return fail("element left open");
    }

    std::u32string text;
    std::size_t pos = 0;
    std::string error;
};
} // namespace detail

// Empty when the UTF-8 text is a well-formed XML 1.0 document, else what is wrong with it.
inline std::string check(std::string_view utf8)
{
    std::u32string text;
    if (!detail::decodeUtf8(utf8, text))
        return "not valid UTF-8";
    return detail::Checker(std::move(text)).run();
}
} // namespace strictxml
