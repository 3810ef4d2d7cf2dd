// States and presets saved with a byte-order mark, or in UTF-16 with one, as editors save a hand-edited
// preset, read as the same element as their plain UTF-8 text, through every reader.
#include "processor/state/QMXmlEncoding.h"
#include "processor/state/QMXmlReader.h"
#include "support/FreshFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{
using Reading = QMXmlEncoding::Reading;

// A state with characters of one, two, three and four UTF-8 bytes (the last a surrogate pair in UTF-16).
const std::string plainText =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ZARNSETTINGS presetName=\"F\xC3\xBCr \xE2\x82\xAC \xF0\x9D\x84\x9E\" Attack=\"0.25\">"
    "<ROW kind=\"7\">n\xC3\xB6te</ROW></ZARNSETTINGS>\n";

// Decodes UTF-8 into whole code points, so that utf16 can split them into units itself. The length
// is passed in bytes, not characters.
std::u32string codePoints(const std::string& utf8)
{
    const auto text = juce::String::fromUTF8(utf8.data(), static_cast<int>(utf8.size()));
    std::u32string out;
    for (auto t = text.getCharPointer(); !t.isEmpty();)
        out.push_back(static_cast<char32_t>(t.getAndAdvance()));
    return out;
}

// Encodes by hand, starting with the byte-order mark. A code point from 0x10000 up becomes two
// units: for U+1D11E the remainder is 0xD11E, whose upper bits 0x34 give 0xD834 and whose lower
// ten bits 0x11E give 0xDD1E.
std::string utf16(const std::u32string& text, bool bigEndian)
{
    std::string out;
    const auto unit = [&](char32_t u)
    {
        // The unit is cut into two bytes by arithmetic, so the result does not depend on the byte
        // order of the machine running the test.
        const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    unit(0xFEFF);
    for (const auto c : text)
    {
        if (c < 0x10000)
            unit(c);
        else
        {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// The host chunk around the bytes, with the framework's terminating zero.
juce::MemoryBlock chunkAround(const std::string& bytes)
{
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(QMXmlReader::chunkMagic));
    // The stated length includes the terminating zero written below, hence the extra one.
    out.writeInt(static_cast<int>(bytes.size() + 1));
    out.write(bytes.data(), bytes.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

struct Encoded
{
    const char* name;
    std::string bytes;
};

// Four byte forms of one and the same text. Each must read as plainText, so the first, without a
// mark, serves as the control.
std::vector<Encoded> encodings()
{
    const auto text = codePoints(plainText);
    return {{"UTF-8", plainText},
            {"UTF-8 with a mark", "\xEF\xBB\xBF" + plainText},
            {"UTF-16 little endian", utf16(text, false)},
            {"UTF-16 big endian", utf16(text, true)}};
}
} // namespace

TEST(QMXmlEncoding, EveryMarkedEncodingReadsAsThePlainTextThroughEveryReader)
{
    const auto plain = juce::parseXML(juce::String::fromUTF8(plainText.data(), (int)plainText.size()));
    ASSERT_NE(plain, nullptr);
    // A folder for this test alone; the same file name in it is overwritten for each encoding and
    // the folder is removed at the end.
    const auto folder = zezi::files::freshFolder(
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("xml-encodings"), "encodings");
    for (const auto& [name, bytes] : encodings())
    {
        SCOPED_TRACE(name);
        // Strict and lenient reading differ only for damaged input, so for these undamaged texts
        // both must return the plain text byte for byte, without the mark.
        for (const auto reading : {Reading::strict, Reading::lenient})
            EXPECT_EQ(QMXmlEncoding::toUtf8(bytes, reading), plainText);

        const auto file = folder.getChildFile("preset.qmp");
        ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));
        const auto chunk = chunkAround(bytes);
        // The same bytes go through the four ways in: strict text, damaged text, host chunk and
        // file. The chunk and the file have to stay alive only until the trees are built.
        const std::unique_ptr<juce::XmlElement> read[] = {
            QMXmlReader::parseText(bytes.data(), bytes.size()),
            QMXmlReader::parseDamagedText(bytes.data(), bytes.size()),
            QMXmlReader::fromChunk(chunk.getData(), chunk.getSize()),
            QMXmlReader::fromFile(file),
        };
        for (const auto& xml : read)
        {
            ASSERT_NE(xml, nullptr);
            EXPECT_TRUE(xml->isEquivalentTo(plain.get(), false)) << xml->toString();
        }
    }
    folder.deleteRecursively();
}

TEST(QMXmlEncoding, DamagedUtf16IsRefusedInFilesAndReadAsFarAsReadableInChunks)
{
    // Takes UTF-16 units, not code points, so a test can place half of a surrogate pair on its
    // own. Each unit is written low byte first after the little-endian mark.
    const auto le = [](std::initializer_list<char32_t> units)
    {
        std::string out = "\xFF\xFE";
        for (const auto u : units)
            out += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        return out;
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        std::optional<std::string> strict, lenient;
    };
    // An empty optional means that the bytes are refused. Lenient reading puts one U+FFFD for a
    // lone surrogate and goes on with the next unit, and drops a single byte left at the end. One
    // odd zero byte is accepted even by strict reading, because it is the terminator of a chunk. A
    // zero unit ends the text, so "junk" is never seen.
    const Case cases[] = {
        {"an unpaired high surrogate", le({'<', 'r', ' ', 'a', '=', '"', 0xD834, 'x', '"', '/', '>'}),
         std::nullopt, "<r a=\"\xEF\xBF\xBDx\"/>"},
        {"an unpaired low surrogate", le({'<', 'r', '>', 0xDD1E, '<', '/', 'r', '>'}), std::nullopt,
         "<r>\xEF\xBF\xBD</r>"},
        {"a high surrogate at the end", le({'<', 'r', '/', '>', 0xD834}), std::nullopt, "<r/>\xEF\xBF\xBD"},
        {"half a character at the end", le({'<', 'r', '/', '>'}) + "x", std::nullopt, "<r/>"},
        {"the framework's zero after the text", le({'<', 'r', '/', '>'}) + std::string(1, '\0'), "<r/>",
         "<r/>"},
        {"a zero character ends the text", le({'<', 'r', '/', '>', 0, 'j', 'u', 'n', 'k'}), "<r/>", "<r/>"},
        {"big endian, reversed", "\xFE\xFF" + std::string("\0<\0r\0/\0>", 8), "<r/>", "<r/>"},
        {"a mark alone", "\xFF\xFE", "", ""},
        {"a UTF-8 mark alone", "\xEF\xBB\xBF", "", ""},
        {"no mark: taken as UTF-8", std::string("<\0r\0/\0>\0", 8), "<", "<"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QMXmlEncoding::toUtf8(c.bytes, Reading::strict), c.strict);
        EXPECT_EQ(QMXmlEncoding::toUtf8(c.bytes, Reading::lenient), c.lenient);
        // A file is refused whole; a chunk gives what its readable text holds.
        const bool parses = c.strict.has_value() && juce::parseXML(*c.strict) != nullptr;
        EXPECT_EQ(QMXmlReader::parseText(c.bytes.data(), c.bytes.size()) != nullptr, parses);
    }
    // The first row again, now through a chunk: parseText refused these bytes, while the chunk
    // yields an element whose value holds the replacement character.
    const auto chunk = chunkAround(cases[0].bytes);
    const auto xml = QMXmlReader::fromChunk(chunk.getData(), chunk.getSize());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("a"), juce::String::fromUTF8("\xEF\xBF\xBDx"));
}

TEST(QMXmlEncoding, TruncatedAndFlippedEncodedStatesNeverReadAsMoreThanTheyHold)
{
    // Every cut of every encoding: a file reads only when whole, a chunk only when its elements all
    // closed; whatever is read is the state's root with its own values.
    for (const auto& [name, bytes] : encodings())
    {
        SCOPED_TRACE(name);
        // The whole text is left out, since cut stays below the size. A null result is accepted at
        // any cut, because losing only the last line break still leaves a complete document while
        // most cuts do not.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        {
            const auto part = bytes.substr(0, cut);
            const auto text = QMXmlReader::parseText(part.data(), part.size());
            const auto chunk = chunkAround(part);
            const auto fromChunk = QMXmlReader::fromChunk(chunk.getData(), chunk.getSize());
            for (const auto* xml : {text.get(), fromChunk.get()})
                if (xml != nullptr)
                {
                    // ROW stands after the attributes and just before the end of the root, so
                    // finding it along with Attack shows that no half-read tree was handed out.
                    EXPECT_EQ(xml->getTagName(), "ZARNSETTINGS") << cut;
                    EXPECT_EQ(xml->getDoubleAttribute("Attack"), 0.25) << cut;
                    EXPECT_NE(xml->getChildByName("ROW"), nullptr) << cut;
                }
        }
        // A flipped byte anywhere: never a crash, and a chunk's reading is well-formed.
        for (std::size_t at = 0; at < bytes.size(); ++at)
        {
            auto flipped = bytes;
            // Flips the top bit. In UTF-8 this turns "<", 0x3C, into 0xBC, a stray continuation
            // byte; in UTF-16 it gives a different character or a damaged unit.
            flipped[at] = static_cast<char>(flipped[at] ^ 0x80);
            const auto chunk = chunkAround(flipped);
            if (const auto xml = QMXmlReader::fromChunk(chunk.getData(), chunk.getSize()))
            {
                // Copying a tree that is already well-formed changes nothing, so equal texts show
                // that the reading needed no more mending.
                EXPECT_EQ(QMXmlReader::wellFormedCopy(*xml)->toString(), xml->toString()) << at;
            }
            // The result is ignored on purpose: some flips leave a readable text and others do
            // not, and the call only has to return.
            QMXmlReader::parseText(flipped.data(), flipped.size());
        }
    }
}
