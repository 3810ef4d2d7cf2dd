#include "processor/state/QMXmlReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
std::unique_ptr<juce::XmlElement> parse(const std::string& text)
{
    return QMXmlReader::parseText(text.data(), text.size());
}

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

    const std::string refused[] = {
        "",
        std::string("\0<r/>", 5),
        "<r>\xff\xfe</r>",
        "<r>\xc3</r>",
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

TEST(QMXmlReader, ChunksAreReadOnlyWithinTheirFraming)
{
    const juce::XmlElement xml("ZARNSETTINGS");
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary(xml, chunk);
    ASSERT_NE(QMXmlReader::fromChunk(chunk.getData(), chunk.getSize()), nullptr);

    auto withLength = [&](juce::uint32 length)
    {
        auto c = chunk;
        const auto le = juce::ByteOrder::swapIfBigEndian(length);
        c.copyFrom(&le, 4, 4);
        return c;
    };
    auto badMagic = chunk;
    badMagic[0] = 0;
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
    EXPECT_FALSE(QMXmlReader::writeFile(xml, folder)) << "a folder is no file";
    EXPECT_FALSE(QMXmlReader::writeFile(xml, file.getChildFile("below-a-file.qmp")));
    EXPECT_EQ(file.loadFileAsString(), "<OLD/>");

    ASSERT_TRUE(QMXmlReader::writeFile(xml, file));
    const auto back = QMXmlReader::fromFile(file);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isEquivalentTo(&xml, false));
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1) << "no temporary file is left";

    ASSERT_TRUE(file.replaceWithText(""));
    EXPECT_EQ(QMXmlReader::fromFile(file), nullptr);
    EXPECT_EQ(QMXmlReader::fromFile(folder.getChildFile("missing.qmp")), nullptr);
    EXPECT_EQ(QMXmlReader::fromFile(juce::File()), nullptr);
    folder.deleteRecursively();
}
