/*
 * Replaces or removes damaged UTF-8 in XML text in one pass, while valid UTF-8 comes out
 * unchanged. The loop in run alternates between text and markup: text is copied up to the next
 * "<", then markupEnd either copies a construct through to its terminator or leaves it to
 * startTag, which treats names and quoted values differently. Each step appends to the one output
 * string and returns the index where the next begins. What counts as valid is decided by
 * sequenceLength alone.
 */
#include "processor/state/QMXmlMending.h"

namespace
{
constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD"; // U+FFFD
constexpr auto npos = std::string_view::npos;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// What ends a name inside a tag. All are ASCII, so no byte of a UTF-8 sequence is one.
bool endsName(char c)
{
    return isSpace(c) || isQuote(c) || c == '=' || c == '/' || c == '>';
}

class Mender
{
public:
    explicit Mender(std::string_view bytes) : in(bytes) { out.reserve(bytes.size()); }

    std::string run()
    {
        std::size_t i = 0;
        while (i < in.size())
        {
            // Before the root nothing but markup may stand, so damaged bytes there go.
            const auto open = in.find('<', i);
            copy(i, open == npos ? in.size() : open, rootSeen ? replacementCharacter : std::string_view());
            if (open == npos)
                break;
            i = markupEnd(open);
        }
        // The member is moved out to avoid a copy, which leaves the Mender spent: run may be
        // called once.
        return std::move(out);
    }

private:
    // Copies [from, to) with each byte that starts no UTF-8 sequence replaced.
    void copy(std::size_t from, std::size_t to, std::string_view replacement)
    {
        while (from < to)
        {
            const auto length = QMXmlMending::sequenceLength(in, from);
            if (length == 0 || from + length > to)
            {
                // Damage is replaced byte by byte: E2 82 before a "<" gives two replacements, and
                // the "<" is kept.
                out += replacement;
                ++from;
                continue;
            }
            out.append(in, from, length);
            from += length;
        }
    }

    bool isUtf8(std::size_t from, std::size_t to) const
    {
        return QMXmlMending::isUtf8(in.substr(from, to - from));
    }

    // Copies the markup that starts at `open`; returns where it ends.
    std::size_t markupEnd(std::size_t open)
    {
        // Searches from `from`, past the opener, so the ">" in "<!-->" does not close the comment,
        // but copies from `open`. Without a terminator the rest of the input belongs to the
        // markup.
        const auto through = [this, open](std::size_t from, std::string_view terminator)
        {
            const auto at = in.find(terminator, from);
            const auto end = at == npos ? in.size() : at + terminator.size();
            copy(open, end, replacementCharacter);
            return end;
        };
        // Comments and CDATA must be tested before the general "!" case, which would end them at
        // the first ">" inside them.
        if (in.compare(open, 4, "<!--") == 0)
            return through(open + 4, "-->");
        if (in.compare(open, 9, "<![CDATA[") == 0)
            return through(open + 9, "]]>");
        if (open + 1 < in.size() && (in[open + 1] == '!' || in[open + 1] == '?' || in[open + 1] == '/'))
            return through(open + 1, ">");
        return startTag(open);
    }

    // The index of the '>' that ends the start tag at `open`, outside quoted values, or npos.
    std::size_t tagClose(std::size_t open) const
    {
        char quote = 0;
        for (auto j = open + 1; j < in.size(); ++j)
        {
            // Only the kind of quote that opened a value closes it: in a="it's > b" the apostrophe
            // and the ">" both belong to the value.
            if (quote != 0)
                quote = in[j] == quote ? 0 : quote;
            else if (isQuote(in[j]))
                quote = in[j];
            else if (in[j] == '>')
                return j;
        }
        return npos;
    }

    std::size_t skipSpace(std::size_t j, std::size_t end) const
    {
        // Gives `end` when only blanks are left, so callers compare the result with their limit
        // before reading there.
        while (j < end && isSpace(in[j]))
            ++j;
        return j;
    }

    std::size_t startTag(std::size_t open)
    {
        // From here on, damaged bytes in text become U+FFFD instead of being dropped.
        rootSeen = true;
        const auto close = tagClose(open);
        if (close == npos)
        {
            // An unterminated tag: the parser refuses the text anyway.
            copy(open, in.size(), replacementCharacter);
            return in.size();
        }
        out += '<';
        bool named = false;
        for (auto j = open + 1; j < close;)
        {
            if (isQuote(in[j]))
            {
                const auto end = in.find(in[j], j + 1) + 1; // closed before `close`
                copy(j, end, replacementCharacter);
                j = end;
                continue;
            }
            if (endsName(in[j]))
            {
                out += in[j++];
                continue;
            }
            // A damaged attribute moves `end` on past its value below. With a bad byte at 3
            // followed by ="1", `end` goes from 4 to 8 and nothing is written.
            auto end = j;
            while (end < close && !endsName(in[end]))
                ++end;
            if (isUtf8(j, end))
                out.append(in, j, end - j);
            else if (!named)
                copy(j, end, ":");
            else
            {
                // A damaged attribute name goes with its value; stray bytes go alone.
                if (const auto equals = skipSpace(end, close); equals < close && in[equals] == '=')
                    if (const auto quote = skipSpace(equals + 1, close); quote < close && isQuote(in[quote]))
                        end = in.find(in[quote], quote + 1) + 1;
            }
            named = true;
            j = end;
        }
        out += '>';
        return close + 1;
    }

    std::string_view in;
    std::string out;
    bool rootSeen = false;
};
} // namespace

// The lead byte tells how many bytes follow and the smallest code point that needs that length.
// Zero means that no valid sequence starts here; `at` must lie inside the bytes.
std::size_t QMXmlMending::sequenceLength(std::string_view bytes, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    std::size_t extra = 0;
    char32_t c = 0, smallest = 0;
    if ((lead & 0xE0) == 0xC0)
        extra = 1, c = lead & 0x1Fu, smallest = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, c = lead & 0x0Fu, smallest = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, c = lead & 0x07u, smallest = 0x10000;
    else
        return 0;
    // The lead byte itself counts among those left: with two left, a lead that needs two more is
    // cut short.
    if (extra >= bytes.size() - at)
        return 0;
    for (std::size_t k = 1; k <= extra; ++k)
    {
        const auto next = static_cast<unsigned char>(bytes[at + k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, below the 80 hex that two bytes must reach, and ED A0 80 to the
    // surrogate D800; both are refused.
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return extra + 1;
}

bool QMXmlMending::isUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();)
    {
        const auto length = sequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string QMXmlMending::mendedText(std::string_view bytes)
{
    return Mender(bytes).run();
}
