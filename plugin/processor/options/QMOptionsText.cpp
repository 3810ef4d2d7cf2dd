#include "QMOptionsText.h"

#include "processor/state/QMXmlEncoding.h"
#include "processor/state/QMXmlMending.h"
#include "processor/state/QMXmlReader.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace
{
constexpr auto npos = std::string_view::npos;
constexpr std::string_view rootTag = "PROPERTIES", entryTag = "VALUE";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isAllSpace(std::string_view text)
{
    for (const char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

void appendUtf8(std::string& out, juce::juce_wchar c)
{
    char bytes[4];
    const auto n = juce::CharPointer_UTF8::getBytesRequiredFor(c);
    juce::CharPointer_UTF8(bytes).write(c);
    out.append(bytes, n);
}

// An attribute value with its references resolved; false when it holds one that cannot be read.
bool decodeValue(std::string_view raw, juce::String& value)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
    {
        if (raw[i] != '&')
        {
            out += raw[i];
            continue;
        }
        const auto semicolon = raw.find(';', i);
        if (semicolon == npos || semicolon - i > 12)
            return false;
        const auto name = raw.substr(i + 1, semicolon - i - 1);
        i = semicolon;
        if (name == "amp")
            out += '&';
        else if (name == "lt")
            out += '<';
        else if (name == "gt")
            out += '>';
        else if (name == "quot")
            out += '"';
        else if (name == "apos")
            out += '\'';
        else if (name.size() > 1 && name[0] == '#')
        {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const auto digits = name.substr(hex ? 2 : 1);
            if (digits.empty())
                return false;
            long code = 0;
            for (const char d : digits)
            {
                const int v = juce::CharacterFunctions::getHexDigitValue(static_cast<juce::juce_wchar>(d));
                if (v < 0 || (!hex && v > 9))
                    return false;
                code = code * (hex ? 16 : 10) + v;
            }
            if (code <= 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return false;
            appendUtf8(out, static_cast<juce::juce_wchar>(code));
        }
        else
            return false;
    }
    value = juce::String::fromUTF8(out.data(), static_cast<int>(out.size()));
    return true;
}

struct Tag
{
    enum class Kind
    {
        start,
        empty, // <name .../>
        end,
        other, // a comment, processing instruction or CDATA section
        broken
    };
    Kind kind = Kind::broken;
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> attributes; // values as written
    // Where reading goes on: past the tag, or at the '<' that broke it (a '<' never stands inside a tag
    // or a value), so that no byte is read twice by a later tag.
    std::size_t next = 0;
};

// The tag whose '<' is at `at`.
Tag readTag(std::string_view text, std::size_t at)
{
    Tag tag;
    const auto section = [&](std::size_t from, std::string_view terminator)
    {
        const auto end = text.find(terminator, from);
        tag.kind = end == npos ? Tag::Kind::broken : Tag::Kind::other;
        tag.next = end == npos ? text.size() : end + terminator.size();
        return tag;
    };
    if (text.compare(at, 4, "<!--") == 0)
        return section(at + 4, "-->");
    if (text.compare(at, 9, "<![CDATA[") == 0)
        return section(at + 9, "]]>");
    if (text.compare(at, 2, "<?") == 0)
        return section(at + 2, "?>");
    if (text.compare(at, 2, "<!") == 0)
    {
        // A document type declaration: no file of ours holds one.
        section(at + 2, ">");
        tag.kind = Tag::Kind::broken;
        return tag;
    }

    const auto broken = [&](std::size_t next)
    {
        tag.kind = Tag::Kind::broken;
        tag.next = juce::jmax(next, at + 1);
        return tag;
    };
    const auto endsName = [](char c)
    {
        return isSpace(c) || c == '=' || c == '/' || c == '>' || c == '<' || c == '"' || c == '\'';
    };
    const bool closing = text.compare(at, 2, "</") == 0;
    auto i = at + (closing ? 2 : 1);
    const auto nameStart = i;
    while (i < text.size() && !endsName(text[i]))
        ++i;
    if (i == nameStart)
        return broken(i);
    tag.name = text.substr(nameStart, i - nameStart);
    const auto skipSpace = [&]
    {
        while (i < text.size() && isSpace(text[i]))
            ++i;
    };
    if (closing)
    {
        skipSpace();
        if (i >= text.size() || text[i] != '>')
            return broken(i);
        tag.kind = Tag::Kind::end;
        tag.next = i + 1;
        return tag;
    }
    for (;;)
    {
        skipSpace();
        if (i >= text.size() || text[i] == '<')
            return broken(i);
        if (text[i] == '>' || text.compare(i, 2, "/>") == 0)
        {
            tag.kind = text[i] == '>' ? Tag::Kind::start : Tag::Kind::empty;
            tag.next = i + (text[i] == '>' ? 1 : 2);
            return tag;
        }
        const auto attributeStart = i;
        while (i < text.size() && !endsName(text[i]))
            ++i;
        if (i == attributeStart)
            return broken(i);
        const auto attributeName = text.substr(attributeStart, i - attributeStart);
        skipSpace();
        if (i >= text.size() || text[i] != '=')
            return broken(i);
        ++i;
        skipSpace();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return broken(i);
        const char quote = text[i++];
        const auto valueStart = i;
        while (i < text.size() && text[i] != quote && text[i] != '<')
            ++i;
        if (i >= text.size() || text[i] == '<')
            return broken(i);
        tag.attributes.emplace_back(attributeName, text.substr(valueStart, i - valueStart));
        ++i;
    }
}

class Reader
{
public:
    explicit Reader(std::string_view textToRead) : text(textToRead) {}

    void run(QMOptionsText::Entries& result)
    {
        enum class Where
        {
            beforeRoot,
            inRoot,
            afterRoot
        };
        auto where = Where::beforeRoot;
        std::size_t i = 0;
        while (i < text.size())
        {
            const auto open = text.find('<', i);
            // Only white space stands outside the root.
            if (where != Where::inRoot && !isAllSpace(text.substr(i, open == npos ? npos : open - i)))
                result.whole = false;
            if (open == npos)
                break;
            auto tag = readTag(text, open);
            i = tag.next;
            switch (tag.kind)
            {
            case Tag::Kind::other:
                break;
            case Tag::Kind::broken:
                result.whole = false;
                break;
            case Tag::Kind::end:
                if (where == Where::inRoot && tag.name == rootTag)
                    where = Where::afterRoot;
                else
                    result.whole = false;
                break;
            case Tag::Kind::start:
            case Tag::Kind::empty:
                if (tag.name == entryTag)
                {
                    // Entries are picked out wherever they stand, so a wrong root loses none of them.
                    result.whole = result.whole && where == Where::inRoot;
                    if (!readEntry(tag, open, result, i))
                        return;
                }
                else if (tag.name == rootTag && where == Where::beforeRoot)
                    where = tag.kind == Tag::Kind::empty ? Where::afterRoot : Where::inRoot;
                else
                    result.whole = false; // markup of no file of ours; what it holds is read on
                break;
            }
        }
        if (where != Where::afterRoot)
            result.whole = false;
    }

private:
    // Reads the entry whose VALUE tag, at `start`, was read last; `i` is where reading goes on. False
    // when no more entries may be read.
    bool readEntry(const Tag& tag, std::size_t start, QMOptionsText::Entries& result, std::size_t& i)
    {
        juce::String name, value;
        bool readable = true;
        bool hasName = false;
        for (const auto& [attribute, raw] : tag.attributes)
        {
            if (attribute == "name")
            {
                hasName = true;
                readable = decodeValue(raw, name) && readable;
            }
            else if (attribute == "val")
                readable = decodeValue(raw, value) && readable;
        }
        if (tag.kind == Tag::Kind::start && !readXmlValue(value, i))
            readable = false;
        // Bytes that are not UTF-8 cost the entry they stand in: a mended name or value could stand for
        // another.
        if (!readable || !QMXmlMending::isUtf8(text.substr(start, i - start)))
        {
            result.whole = false;
            return true;
        }
        // An entry without a name was never one (as earlier versions read it).
        if (!hasName || name.isEmpty())
            return true;
        const auto key = name.toStdString();
        if (const auto found = placeOf.find(key); found != placeOf.end())
        {
            result.entries[found->second].second = value;
            return true;
        }
        if (result.entries.size() >= QMOptionsText::maxEntries)
        {
            result.whole = false;
            return false;
        }
        placeOf.emplace(key, result.entries.size());
        result.entries.emplace_back(name, value);
        return true;
    }

    // The content of a VALUE element up to its end tag: the value is its first child element, written on
    // one line, else the "val" attribute stays. Nesting is counted, never recursed into; a VALUE tag
    // inside ends the entry as broken, so that the next entry is read from there. False when the entry
    // cannot be read; `i` is then where reading goes on.
    bool readXmlValue(juce::String& value, std::size_t& i)
    {
        int depth = 0;
        bool tooDeep = false;
        std::size_t first = npos, firstEnd = npos;
        while (i < text.size())
        {
            const auto open = text.find('<', i);
            if (open == npos)
                break;
            const auto tag = readTag(text, open);
            if (tag.kind == Tag::Kind::broken ||
                (tag.kind != Tag::Kind::other && tag.kind != Tag::Kind::end && tag.name == entryTag))
            {
                i = open;
                return false;
            }
            i = tag.next;
            if (tag.kind == Tag::Kind::other)
                continue;
            if (tag.kind == Tag::Kind::end)
            {
                // The entry's end tag before its value's elements all closed.
                if (depth > 0 && tag.name == entryTag)
                    return false;
                if (depth == 0)
                {
                    if (tag.name != entryTag)
                    {
                        i = open;
                        return false;
                    }
                    if (tooDeep)
                        return false;
                    if (first == npos)
                        return true;
                    const auto span = text.substr(first, firstEnd - first);
                    const auto xml = QMXmlReader::parseText(span.data(), span.size());
                    if (xml == nullptr)
                        return false;
                    value = xml->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
                    return true;
                }
                if (--depth == 0 && firstEnd == npos)
                    firstEnd = tag.next;
                continue;
            }
            if (first == npos && depth == 0)
                first = open;
            if (depth + 1 > QMOptionsText::maxValueDepth)
                tooDeep = true;
            if (tag.kind == Tag::Kind::start)
                ++depth;
            else if (depth == 0 && firstEnd == npos)
                firstEnd = tag.next;
        }
        return false;
    }

    std::string_view text;
    std::unordered_map<std::string, std::size_t> placeOf;
};
} // namespace

QMOptionsText::Entries QMOptionsText::read(std::string_view bytes)
{
    Entries result;
    if (bytes.size() > maxBytes)
    {
        result.whole = false;
        bytes = bytes.substr(0, maxBytes);
    }
    const auto text = QMXmlEncoding::toUtf8(bytes, QMXmlEncoding::Reading::lenient).value_or(std::string());
    if (!QMXmlEncoding::toUtf8(bytes, QMXmlEncoding::Reading::strict).has_value() ||
        !QMXmlMending::isUtf8(text))
        result.whole = false;
    Reader(text).run(result);
    return result;
}

QMOptionsText::Entries QMOptionsText::readFile(const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info
    {
    };
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0)
        return {};
    Entries refused{{}, false, true};
    if (!S_ISREG(info.st_mode))
        return refused;
    // Non-blocking, so that a pipe put there since the check never waits for a writer; the type is
    // checked again on what was opened.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {{}, false};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return refused;
    }
    // One byte past the bound tells a file that is too large.
    std::string bytes;
    char buffer[16384];
    bool failed = false;
    while (bytes.size() <= maxBytes)
    {
        const auto got = ::read(fd, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            failed = got < 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (failed)
        return {{}, false};
    if (bytes.size() > maxBytes + 1)
        bytes.resize(maxBytes + 1);
    return read(bytes);
}

juce::String QMOptionsText::write(const juce::StringPairArray& entries)
{
    juce::XmlElement root(juce::String(rootTag.data(), rootTag.size()));
    const auto& keys = entries.getAllKeys();
    const auto& values = entries.getAllValues();
    // Built from the end, each entry put first: appending walks the list each time.
    for (int i = entries.size(); --i >= 0;)
    {
        auto entry = std::make_unique<juce::XmlElement>(juce::String(entryTag.data(), entryTag.size()));
        entry->setAttribute("name", keys[i]);
        const auto utf8 = values[i].toStdString();
        auto xml = values[i].trimStart().startsWithChar('<')
                       ? QMXmlReader::parseText(utf8.data(), utf8.size())
                       : nullptr;
        if (xml != nullptr)
            entry->addChildElement(xml.release());
        else
            entry->setAttribute("val", values[i]);
        root.prependChildElement(entry.release());
    }
    return root.toString();
}
