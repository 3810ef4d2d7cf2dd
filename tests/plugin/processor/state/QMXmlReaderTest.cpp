/*
 * Checks how QMXmlReader decides what it will parse and what it makes of damaged bytes, and that
 * QMFileWriter replaces a file whole or not at all. scanDepth walks the raw text and gives the
 * nesting depth, or -1 for a text it refuses. parseText is strict, parseDamagedText mends bytes
 * that are not UTF-8, and fromChunk and fromFile add framing and file access. The limits on bytes,
 * depth, elements and attributes are tested from the reader's own constants, so the tests follow
 * when a limit changes.
 */
#include "processor/state/QMFileWriter.h"
#include "processor/state/QMXmlReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
// Passes the size along with the data, so a zero byte inside the string reaches the reader instead
// of ending the text.
std::unique_ptr<juce::XmlElement> parse(const std::string& text)
{
    return QMXmlReader::parseText(text.data(), text.size());
}

// Gives a balanced text exactly `depth` levels deep: 2 yields an "a" element inside another.
std::string nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<a>";
    for (int i = 0; i < depth; ++i)
        s += "</a>";
    return s;
}
} // namespace

TEST(QMXmlReader, DepthCountsElementsButNotCommentsQuotesOrEmptyTags)
{
    struct Case
    {
        std::string text;
        int depth;
    };
    // An empty tag counts for its own level but does not stay open: in the second row b and c both
    // stand at 2 and d reaches 3. Angle brackets inside quotes, comments and CDATA do not count,
    // so the third row is 2 and the fourth 1. A DOCTYPE, anything left open and an end tag without
    // a start all give -1, as does one level past the limit.
    const Case cases[] = {
        {"<r/>", 1},
        {"<?xml version=\"1.0\"?><r a=\"1\"><b/><c><d/></c></r>", 3},
        {"<r a='<x><y><z>' b=\"/>\"><c/></r>", 2},
        {"<r><!-- <a><b><c> --><![CDATA[<d><e>]]></r>", 1},
        {nested(QMXmlReader::maxDepth), QMXmlReader::maxDepth},
        {nested(QMXmlReader::maxDepth + 1), -1},
        {"<!DOCTYPE r [<!ENTITY a \"&a;\">]><r>&a;</r>", -1},
        {"<r><!-- never closed", -1},
        {"<r a=\"never closed>", -1},
        {"<r><a/></r", -1},
        {"<r><a></r>", -1},
        {"</r><r/>", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QMXmlReader::scanDepth(c.text.data(), c.text.size()), c.depth) << c.text.substr(0, 60);
}

TEST(QMXmlReader, RefusesWhatCouldHurtTheParserAndReadsTheRest)
{
    EXPECT_NE(parse("<ZARNSETTINGS a=\"1\"/>"), nullptr);
    EXPECT_NE(parse(nested(100)), nullptr);
    EXPECT_NE(parse(std::string("<r>\xc3\xbc</r>")), nullptr);

    // Unlike damaged reading, strict reading refuses the whole text for one bad byte sequence:
    // stray or cut bytes, overlong forms, encoded surrogates and code points above U+10FFFF. The
    // length given with the leading zero keeps the string from being built empty.
    const std::string refused[] = {
        "",
        std::string("\0<r/>", 5),
        "<r>\xff\xfe</r>",
        "<r>\xc3</r>",
        "<r \xC1\x81=\"overlong\"/>",
        "<r a=\"\xED\xA0\x80\"/>",
        "<r a=\"\xF4\x90\x80\x80\"/>",
        nested(100000),
        "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r>&x;</r>",
        "<!DOCTYPE r [<!ENTITY a \"&a;&a;\">]><r a=\"&a;\"/>",
        "<r><unclosed></r",
        "no xml at all",
    };
    for (const auto& text : refused)
        EXPECT_EQ(parse(text), nullptr) << text.substr(0, 40);

    const std::string big(QMXmlReader::maxBytes + 1, ' ');
    EXPECT_EQ(QMXmlReader::parseText(big.data(), big.size()), nullptr);
}

TEST(QMXmlReader, DamagedBytesAreMendedWhereTheyStandAndTheRestIsRead)
{
    // What a text with bytes that are not UTF-8 reads as, written on one line; JUCE writes U+FFFD as a
    // character reference.
    std::string nineReplacements;
    // Nine, because the bad sequences in the matching row are two, three and four bytes long and
    // each byte is replaced on its own.
    for (int i = 0; i < 9; ++i)
        nineReplacements += "&#65533;";
    // What happens depends on where the bad byte stands. In a value, text or CDATA it becomes
    // U+FFFD; in an attribute's name the attribute goes; in the name of a start tag the element
    // goes with its content, here c with its child d. Between attributes, around the equals sign,
    // in an end tag's name or outside the root it is simply skipped.
    const std::pair<std::string, std::string> cases[] = {
        {"<r a=\"x\xB0y\"/>", "<r a=\"x&#65533;y\"/>"},
        {"<r a\xB0=\"1\" b=\"2\"/>", "<r b=\"2\"/>"},
        {"<r a=\"1\"\xFF b=\"2\"/>", "<r a=\"1\" b=\"2\"/>"},
        {"<r a=\"1\" \xFF\xFE/>", "<r a=\"1\"/>"},
        {"<r a= \xC3 \"1\"/>", "<r a=\"1\"/>"},
        {"<r><c\xE2 k=\"1\"><d/></c><e/></r>", "<r><e/></r>"},
        {"<r><e></e\xB0></r>", "<r><e/></r>"},
        {"<r><!-- \xFF --><![CDATA[\xFE]]></r>", "<r>&#65533;</r>"},
        {"<r>\xC3\xA9t\xC3</r>", "<r>&#233;t&#65533;</r>"},
        {"<r a=\"\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\"/>", "<r a=\"" + nineReplacements + "\"/>"},
        {"\xB0 <r/>\xB0", "<r/>"},
    };
    // One line without a header, so the result can be compared with a short literal.
    const auto format = juce::XmlElement::TextFormat().singleLine().withoutHeader();
    for (const auto& [text, expected] : cases)
    {
        const auto xml = QMXmlReader::parseDamagedText(text.data(), text.size());
        ASSERT_NE(xml, nullptr) << text;
        EXPECT_EQ(xml->toString(format).toStdString(), expected) << text;
    }

    // What is not XML stays refused.
    for (const std::string text : {"\xB0 no xml", "<r a=\"1\xB0", "<r\xB0", "<r><c></r\xB0"})
        EXPECT_EQ(QMXmlReader::parseDamagedText(text.data(), text.size()), nullptr) << text;
}

TEST(QMXmlReader, ChunksAreReadOnlyWithinTheirFraming)
{
    const juce::XmlElement xml("ZARNSETTINGS");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(xml, chunk);
    ASSERT_NE(QMXmlReader::fromChunk(chunk.getData(), chunk.getSize()), nullptr);

    // Overwrites bytes 4 to 7 of a copy, where the length stands in little-endian order right
    // after the magic number. The original chunk stays as it was for the later cases.
    auto withLength = [&](juce::uint32 length)
    {
        auto c = chunk;
        const auto le = juce::ByteOrder::swapIfBigEndian(length);
        c.copyFrom(&le, 4, 4);
        return c;
    };
    auto badMagic = chunk;
    badMagic[0] = 0;
    // In turn: no data, the 8-byte header alone, a text cut after 4 bytes, a wrong magic number,
    // and two lengths that cannot be used. 0xffffffff is -1 when read as a signed number, so it
    // must not pass as merely too long.
    const juce::MemoryBlock cases[] = {{},
                                       juce::MemoryBlock(chunk.getData(), 8),
                                       juce::MemoryBlock(chunk.getData(), 12),
                                       badMagic,
                                       withLength(0),
                                       withLength(0xffffffffu)};
    for (const auto& c : cases)
        EXPECT_EQ(QMXmlReader::fromChunk(c.getData(), c.getSize()), nullptr) << c.getSize() << " bytes";

    // A stated length beyond the data is cut to the data, as the framework does; trailing data is ignored.
    EXPECT_NE(QMXmlReader::fromChunk(withLength(1000).getData(), chunk.getSize()), nullptr);
    auto trailing = chunk;
    trailing.append("JUNK", 4);
    EXPECT_NE(QMXmlReader::fromChunk(trailing.getData(), trailing.getSize()), nullptr);
}

TEST(QMXmlReader, AFailedWriteLeavesTheOldFile)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getNonexistentChildFile("xmlreader-write", "", false);
    folder.deleteRecursively();
    ASSERT_TRUE(folder.createDirectory());
    const auto file = folder.getChildFile("p.qmp");
    ASSERT_TRUE(file.replaceWithText("<OLD/>"));

    juce::XmlElement xml("NEW");
    xml.setAttribute("a", juce::String::fromUTF8("\xc3\xbc"));
    // Both targets are impossible: one is a folder, the other would need a folder where a file
    // already stands. The old file must come through both failures untouched.
    EXPECT_FALSE(QMFileWriter::writeXml(xml, folder, {.createFolder = true})) << "a folder is no file";
    EXPECT_FALSE(QMFileWriter::writeXml(xml, file.getChildFile("below-a-file.qmp"), {.createFolder = true}));
    EXPECT_EQ(file.loadFileAsString(), "<OLD/>");

    ASSERT_TRUE(QMFileWriter::writeXml(xml, file, {.createFolder = true}));
    const auto back = QMXmlReader::fromFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEquivalentTo(&xml, false));
    // The count is taken in the target's own folder, so a helper file left there by any of the
    // three writes would raise it.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary file is left";

    ASSERT_TRUE(file.replaceWithText(""));
    // An empty file, a missing one and a File without a path all give null, so a caller has only
    // one failure to handle.
    EXPECT_EQ(QMXmlReader::fromFile(file), nullptr);
    EXPECT_EQ(QMXmlReader::fromFile(folder.getChildFile("missing.qmp")), nullptr);
    EXPECT_EQ(QMXmlReader::fromFile(juce::File()), nullptr);
    folder.deleteRecursively();
}

namespace
{
// A root with `perChild` attributes on each of `children` children and `own` on itself; names as a
// state's are, values short.
std::string shaped(std::size_t own, std::size_t children, std::size_t perChild)
{
    // Names are numbered from k0 and therefore unique within an element, and the remainder keeps
    // every value to one digit: twelve attributes end with k11="1".
    const auto attributes = [](std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += " k" + std::to_string(i) + "=\"" + std::to_string(i % 10) + "\"";
        return s;
    };
    std::string text = "<ZARNSETTINGS" + attributes(own) + ">";
    const auto child = "<c" + attributes(perChild) + "/>";
    for (std::size_t i = 0; i < children; ++i)
        text += child;
    return text + "</ZARNSETTINGS>";
}
} // namespace

TEST(QMXmlReader, TextsWithinTheLimitsReadWholeAndOnePastThemIsRefused)
{
    constexpr auto perElement = QMXmlReader::maxAttributesPerElement;
    constexpr auto elements = QMXmlReader::maxElements;
    constexpr auto attributes = QMXmlReader::maxAttributes;
    // Lets whole children carry the total exactly: attributes / perElement children with
    // perElement each reach the limit, so a single attribute on the root is one too many.
    static_assert(attributes % perElement == 0);
    struct Case
    {
        const char* what;
        std::string text;
        bool reads;
    };
    // The root counts as an element, so the limit is met by elements - 1 children. The markup
    // around the long value takes 9 bytes, six before it and three after it, which is why maxBytes
    // - 9 characters fill the limit and maxBytes - 8 pass it.
    const Case cases[] = {
        {"attributes on the root at the limit", shaped(perElement, 0, 0), true},
        {"one attribute more on the root", shaped(perElement + 1, 0, 0), false},
        {"attributes on a child past the limit", shaped(0, 1, perElement + 1), false},
        {"elements at the limit", shaped(0, elements - 1, 0), true},
        {"one element more", shaped(0, elements, 0), false},
        {"attributes at the limit over children", shaped(0, attributes / perElement, perElement), true},
        {"one attribute more over them", shaped(1, attributes / perElement, perElement), false},
        {"bytes at the limit", "<r a=\"" + std::string(QMXmlReader::maxBytes - 9, 'x') + "\"/>", true},
        {"one byte more", "<r a=\"" + std::string(QMXmlReader::maxBytes - 8, 'x') + "\"/>", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto text = QMXmlReader::parseText(c.text.data(), c.text.size());
        // The damaged reading keeps the same limits, so mending is no way around them, and for
        // undamaged text both readers must build the same tree.
        const auto damaged = QMXmlReader::parseDamagedText(c.text.data(), c.text.size());
        EXPECT_EQ(text != nullptr, c.reads);
        EXPECT_EQ(damaged != nullptr, c.reads);
        if (text != nullptr && damaged != nullptr)
        {
            EXPECT_TRUE(damaged->isEquivalentTo(text.get(), false));
        }
    }
    // What reads, reads whole.
    const auto root = parse(shaped(perElement, 2, 3));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getNumAttributes(), static_cast<int>(perElement));
    // The last name is checked as well as the count, since a reading that stopped early or mixed
    // up the order would not end with this one.
    EXPECT_EQ(root->getAttributeName(static_cast<int>(perElement) - 1), "k" + juce::String(perElement - 1));
    EXPECT_EQ(root->getNumChildElements(), 2);
}

TEST(QMXmlReader, DamagedTextsAtTheLimitsKeepEveryGoodNameInItsPlace)
{
    // Half the names on the root and half the children damaged, every value with characters XML forbids:
    // the reading keeps the other half in their order, cleaned.
    constexpr int pairs = static_cast<int>(QMXmlReader::maxAttributesPerElement / 2);
    // Every step of the loop below writes two elements, one bad and one good, and the root adds
    // one more. Taking one off the half keeps the total within maxElements.
    constexpr int children = static_cast<int>(QMXmlReader::maxElements / 2 - 1);
    std::string text = "<ZARNSETTINGS";
    // Step 5 adds g5 with the value "5" and a forbidden reference, then b:5, whose colon makes it
    // a bad name. Only g5 may remain, and its value must be 5 again.
    for (int i = 0; i < pairs; ++i)
        text +=
            " g" + std::to_string(i) + "=\"" + std::to_string(i) + "&#1;\" b:" + std::to_string(i) + "=\"x\"";
    text += ">";
    // Step 3 writes a k:c element to be dropped and a c whose n is 3 and whose text becomes "t3"
    // once the forbidden character is gone.
    for (int i = 0; i < children; ++i)
        text += "<k:c/><c n=\"" + std::to_string(i) + "\">t&#2;" + std::to_string(i) + "</c>";
    text += "</ZARNSETTINGS>";

    const auto xml = QMXmlReader::parseDamagedText(text.data(), text.size());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "ZARNSETTINGS");
    juce::NamedValueSet attributes;
    // XmlElement keeps its attributes in a linked list, so reaching each one by index would walk
    // the list again every time. Copying them once keeps the loop short even at the limit.
    attributes.setFromXmlAttributes(*xml);
    ASSERT_EQ(attributes.size(), pairs);
    for (int i = 0; i < pairs; ++i)
    {
        ASSERT_EQ(attributes.getName(i).toString(), "g" + juce::String(i));
        ASSERT_EQ(attributes.getValueAt(i).toString(), juce::String(i));
    }
    int n = 0;
    // The iterator steps from sibling to sibling, while asking for each child by index would start
    // from the first one every time.
    for (const auto* child : xml->getChildIterator())
    {
        ASSERT_EQ(child->getTagName(), "c");
        // The default of -1 can never equal n, so a child that lost its attribute fails even at n
        // = 0.
        ASSERT_EQ(child->getIntAttribute("n", -1), n);
        ASSERT_EQ(child->getAllSubText(), "t" + juce::String(n));
        ++n;
    }
    // The loop alone would pass if children were missing at the end; the final count rules that
    // out.
    EXPECT_EQ(n, children);
}
