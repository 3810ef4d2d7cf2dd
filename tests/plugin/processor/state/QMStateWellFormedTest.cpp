// What the plug-in writes is XML 1.0 that strict readers take, whatever damaged names it was loaded with.
#include "plugin/processor/state/StateTestSupport.h"

#include "processor/state/QMXmlReader.h"
#include "support/StrictXml.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// Builds a string from raw code points, including ones no valid text may hold. The pointer type
// reads up to a zero, which is why one is appended; a zero inside the list would end the string
// early. The cast relies on juce_wchar being 32 bits wide, like char32_t.
juce::String fromCodePoints(std::initializer_list<char32_t> codePoints)
{
    std::u32string s(codePoints);
    s.push_back(0);
    return juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(s.data())));
}

// A state of the processor's own with a damaged preset name, as the framework's reader takes it: control
// characters (written as references such as "&#1;") and non-characters.
std::unique_ptr<juce::XmlElement> damagedState(StateTestProcessor& p)
{
    // Setting the attribute in memory puts the forbidden characters straight into the tree, with
    // no parser in between to refuse them. Attack gets 0.375, which a float holds exactly, so a
    // later test can check that damage to one attribute does not cost the others.
    auto xml = xmlOf(p);
    xml->setAttribute("presetName", fromCodePoints({'B', 0x01, 'a', 0x1F, 'd', 0xFFFE, ' ', 0xFFFF, 'N', 0x7F,
                                                    0xE9, '\t', 'x'}));
    xml->setAttribute("Attack", 0.375);
    return xml;
}
} // namespace

TEST(QMXmlWellFormed, NamesAndTextsKeepOnlyWhatXmlAllows)
{
    // Each name is accepted or refused as a whole. A digit, a hyphen or U+00B7 cannot begin a
    // name, although digits and hyphens are fine further in, and letters beyond ASCII are allowed.
    // A colon is refused anywhere.
    const std::pair<juce::String, bool> names[] = {
        {"Cutoff", true},
        {"ModControl32", true},
        {"a-b.c_d", true},
        {"_x", true},
        {fromCodePoints({'S', 0xE9, 'r', 0xE9}), true},
        {fromCodePoints({0x4E2D, 0x6587}), true},
        {"", false},
        {"1st", false},
        {"-a", false},
        {"a b", false},
        {"ns:key", false}, // a prefix no namespace declares
        {fromCodePoints({'C', 'u', 't', 0xB5}), false},
        {fromCodePoints({'X', 0x80}), false},
        {fromCodePoints({'Y', 0x01}), false},
        {fromCodePoints({'Z', 0xFFFE}), false},
        {fromCodePoints({0xB7, 'a'}), false},
        // Bytes a lenient reader kept: a stray continuation byte (decoded as '0') and an overlong 'A'.
        {juce::String(juce::CharPointer_UTF8("plu\xB0ginVersion")), false},
        {juce::String(juce::CharPointer_UTF8("\xC1\x81ttack")), false},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(QMXmlReader::isXmlName(name), valid) << name;

    // Texts are treated differently from names: forbidden characters are taken out and the rest
    // stays. Of the characters below a space only tab, line feed and carriage return survive,
    // surrogates and U+FFFE and U+FFFF go, while U+007F and U+0085 stay because XML 1.0 permits
    // them.
    const std::pair<juce::String, juce::String> texts[] = {
        {"plain", "plain"},
        {fromCodePoints({'a', 0x01, 'b', 0x08, 0x0B, 0x0C, 0x1F, 'c'}), "abc"},
        {fromCodePoints({'\t', '\n', '\r', ' '}), fromCodePoints({'\t', '\n', '\r', ' '})},
        {fromCodePoints({'a', 0xFFFE, 0xFFFF, 'b'}), "ab"},
        {fromCodePoints({'a', 0xD800, 'b', 0xDFFF}), "ab"},
        {fromCodePoints({0x7F, 0x85, 0xFC, 0xFFFD, 0x10000, 0x10FFFF}),
         fromCodePoints({0x7F, 0x85, 0xFC, 0xFFFD, 0x10000, 0x10FFFF})},
    };
    for (const auto& [text, kept] : texts)
        EXPECT_EQ(QMXmlReader::withXmlCharactersOnly(text), kept) << text;
}

TEST(QMXmlWellFormed, ACopyDropsBadNamesWholeAndCleansTextsAtEveryLevel)
{
    juce::XmlElement root("ROOT");
    root.setAttribute("good", fromCodePoints({'v', 0x01}));
    // If the bad character were only stripped from this name, it would become "good" and overwrite
    // the value set above. The whole attribute has to go instead.
    root.setAttribute(fromCodePoints({'g', 'o', 'o', 'd', 0x01}), "must not replace good");
    auto* child = root.createNewChildElement("ROW");
    child->setAttribute("kind", 7);
    child->setAttribute(fromCodePoints({'k', 0x80}), 1);
    child->addTextElement(fromCodePoints({'t', 0x02, 'x'}));
    // An element with a bad name is lost together with what it holds, so ROW must be the only
    // child left in the copy.
    root.createNewChildElement(fromCodePoints({'B', 0xB5}))->setAttribute("lost", 1);
    root.setAttribute(juce::String(juce::CharPointer_UTF8("go\xB0od")), "a stray byte in the name");

    const auto copy = QMXmlReader::wellFormedCopy(root);
    const auto text = copy->toString();
    // An empty answer from the strict check means that it found nothing to object to; otherwise
    // its text appears in the failure.
    EXPECT_EQ(strictxml::check(text.toStdString()), "") << text;
    EXPECT_EQ(copy->getNumAttributes(), 1);
    EXPECT_EQ(copy->getStringAttribute("good"), "v");
    // An ASSERT, since the child is dereferenced right after it.
    ASSERT_EQ(copy->getNumChildElements(), 1);
    const auto* row = copy->getChildElement(0);
    EXPECT_EQ(row->getTagName(), "ROW");
    EXPECT_EQ(row->getNumAttributes(), 1);
    EXPECT_EQ(row->getIntAttribute("kind"), 7);
    EXPECT_EQ(row->getAllSubText(), "tx");
}

TEST(QMXmlWellFormed, StatesAndPresetFilesSavedAfterDamagedNamesAreStrictXml)
{
    StateTestProcessor p;
    // The damaged tree is made from this same processor, so apart from the preset name and Attack
    // it restores what was already there.
    restore(p, *damagedState(p));
    ASSERT_TRUE(finishRestores(p));
    ASSERT_EQ(p.findParameterByXmlKey("Attack")->getValue(), 0.375f) << "the good values of the state apply";

    const auto chunk = chunkOf(p);
    const auto text = chunkText(chunk);
    EXPECT_EQ(strictxml::check(text), "") << text.substr(0, 400);
    const auto saved = xmlOf(p);
    ASSERT_NE(saved, nullptr);
    // Four characters have gone from the name: U+0001, U+001F, U+FFFE and U+FFFF. The space
    // between the last two stays, as do U+007F and the tab, which gives "Bad N" followed by the
    // rest.
    EXPECT_EQ(saved->getStringAttribute("presetName"),
              fromCodePoints({'B', 'a', 'd', ' ', 'N', 0x7F, 0xE9, '\t', 'x'}));
    EXPECT_EQ(saved->getDoubleAttribute("Attack"), 0.375);

    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("wellformed-preset", ".qmp", false);
    ASSERT_TRUE(p.saveStateFile(file));
    const auto fileText = file.loadFileAsString().toStdString();
    // The text is already in memory, so the file can go before the check and a failure leaves
    // nothing behind.
    file.deleteFile();
    EXPECT_EQ(strictxml::check(fileText), "") << fileText.substr(0, 400);

    // What was saved loads back to the same values.
    StateTestProcessor again;
    // The raw chunk is loaded and not the tree, so this covers the path a host takes.
    again.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    ASSERT_TRUE(finishRestores(again));
    EXPECT_EQ(valueBits(again), valueBits(p));
}

TEST(QMXmlWellFormed, ACopyKeepsEachNameOnceInItsFirstPlaceWithItsLastValueAndEveryCharacterXmlAllows)
{
    // A repeated name, a name the framework reads as binary data, and values and texts that only
    // references carry through a text exactly.
    const std::string text = "<r a=\"1\" b=\"q&quot;&lt;&gt;&amp;&apos;\" a=\"3\" base64:c=\"AAAA\" "
                             "t=\"x&#9;y&#10;z&#13;w\" bad:name=\"gone\">l1&#13;&#10;l2 &lt;&amp;&gt;</r>";
    // The repeated "a" must keep its first place and take its last value, 3. The names "base64:c"
    // and "bad:name" contain a colon and are dropped, which leaves a, b and t.
    const auto xml = QMXmlReader::parseDamagedText(text.data(), text.size());
    ASSERT_NE(xml, nullptr);
    const auto written = xml->toString();
    EXPECT_EQ(strictxml::check(written.toStdString()), "") << written;
    ASSERT_EQ(xml->getNumAttributes(), 3);
    EXPECT_EQ(xml->getAttributeName(0), "a");
    EXPECT_EQ(xml->getAttributeValue(0), "3");
    EXPECT_EQ(xml->getAttributeName(1), "b");
    EXPECT_EQ(xml->getAttributeValue(1), "q\"<>&'");
    EXPECT_EQ(xml->getAttributeName(2), "t");
    // A parser turns a literal tab or line break in an attribute into a space, so these three
    // survive only as character references.
    EXPECT_EQ(xml->getAttributeValue(2), "x\ty\nz\rw");
    // The carriage return needs a reference too, because XML readers fold a literal CR LF pair
    // into one line feed.
    EXPECT_EQ(xml->getAllSubText(), "l1\r\nl2 <&>");

    // Names the framework's parser does not take for names, which only trees built in memory hold,
    // survive a copy too.
    juce::XmlElement root("ROOT");
    // This tree never passes through a parser, so the outcome depends on the copy alone: the
    // accented name stays, the one with U+0080 goes, and the child's value loses its control
    // character.
    root.setAttribute(fromCodePoints({'S', 0xE9, 'r', 0xE9}), "kept");
    root.setAttribute(fromCodePoints({'k', 0x80}), "dropped");
    root.createNewChildElement(fromCodePoints({0x4E2D, 0x6587}))
        ->setAttribute("v", fromCodePoints({'1', 0x02}));
    const auto copy = QMXmlReader::wellFormedCopy(root);
    ASSERT_EQ(copy->getNumAttributes(), 1);
    EXPECT_EQ(copy->getStringAttribute(fromCodePoints({'S', 0xE9, 'r', 0xE9})), "kept");
    ASSERT_NE(copy->getChildByName(fromCodePoints({0x4E2D, 0x6587})), nullptr);
    EXPECT_EQ(copy->getChildByName(fromCodePoints({0x4E2D, 0x6587}))->getStringAttribute("v"), "1");
}
