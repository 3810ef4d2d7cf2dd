// A host chunk with bytes that are not UTF-8 loads what is readable of it, and what the instrument saves
// afterwards is strict XML 1.0 that loads back to itself.
#include "plugin/processor/state/StateTestSupport.h"

#include "processor/state/QMXmlReader.h"
#include "support/StrictXml.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace statetest;

namespace
{
constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

std::string tarPitText()
{
    const auto file = juce::File(ZEZI_TEST_DATA_DIR)
                          .getParentDirectory()
                          .getParentDirectory()
                          .getChildFile("plugin/resources/presets/ZEZI/Presets/Bass/Tar Pit.qmp");
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes.toString().toStdString();
}

// The framing a host hands the text in, bytes as they are.
juce::MemoryBlock chunkOfText(const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt(static_cast<int>(QMXmlReader::chunkMagic));
    out.writeInt(static_cast<int>(text.size() + 1));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> readChunk(const juce::MemoryBlock& chunk)
{
    return QMXmlReader::fromChunk(chunk.getData(), chunk.getSize());
}

void dropTexts(juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        dropTexts(*child);
}

// A copy without the named attributes and child elements of the root, nor any text (which the instrument
// does not read): what is left must not change when the damage goes into what was named.
std::unique_ptr<juce::XmlElement> without(const juce::XmlElement& state,
                                          const std::vector<const char*>& names)
{
    auto copy = std::make_unique<juce::XmlElement>(state);
    for (const auto* name : names)
    {
        copy->removeAttribute(name);
        copy->deleteAllChildElementsWithTagName(name);
    }
    dropTexts(*copy);
    return copy;
}

std::string repeated(std::string_view piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

struct Place
{
    const char* what;
    const char* anchor; // the damage goes `offset` bytes into the first occurrence of this text
    std::size_t offset;
    std::vector<const char*> touched; // what may differ from the undamaged state
    enum
    {
        restOnly,
        keepsPrevious, // the first touched attribute keeps the value it had before the load
        mendsName,     // the preset name reads with U+FFFD for each damaged byte
        refused,       // the root's tag is damaged: the state is not the instrument's
    } outcome = restOnly;
};

const std::vector<Place>& places()
{
    static const std::vector<Place> all = {
        {"attribute name", "Osc1Ctrl2=", 8, {"Osc1Ctrl2", "Osc1Ctrl2Scaled"}, Place::keepsPrevious},
        // The macro row shows the macros' values.
        {"macro's attribute name",
         "ModControl1=",
         11,
         {"ModControl1", "ModControl1Scaled", "modulation"},
         Place::keepsPrevious},
        {"attribute value", "presetName=\"Tar Pit\"", 15, {"presetName"}, Place::mendsName},
        {"between attributes", "presetName=\"Tar Pit\"", 20, {}},
        {"between equals sign and value", "presetName=\"Tar Pit\"", 11, {}},
        {"element name", "<out_0 ", 5, {"modulation"}},
        {"start of an element name", "<effects>", 1, {"effectRow_0"}},
        {"attribute name of a nested element", "macroIndex=\"0\"", 5, {"modulation"}},
        {"text", "</modulation>", 0, {}},
        {"end tag", "</effectRow_0>", 6, {}},
        {"XML declaration", "encoding=", 3, {}},
        {"before the root", "<ZARNSETTINGS", 0, {}},
        {"after the root", "</ZARNSETTINGS>", 15, {}},
        {"root tag", "<ZARNSETTINGS", 5, {}, Place::refused},
    };
    return all;
}

// Damage: every byte that cannot stand alone in UTF-8, and sequences that only look like UTF-8: overlong,
// a surrogate, above U+10FFFF, cut short.
std::vector<std::string> damages()
{
    std::vector<std::string> all;
    for (int b = 0x80; b <= 0xFF; ++b)
        all.emplace_back(1, static_cast<char>(b));
    for (const char* s :
         {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xB0\xB0"})
        all.emplace_back(s);
    return all;
}

std::string hex(const std::string& bytes)
{
    return juce::String::toHexString(bytes.data(), static_cast<int>(bytes.size())).toStdString();
}

std::string damaged(const std::string& text, const Place& place, const std::string& bytes)
{
    const auto at = text.find(place.anchor);
    EXPECT_NE(at, std::string::npos) << place.anchor;
    auto copy = text;
    copy.insert(at + place.offset, bytes);
    return copy;
}
} // namespace

TEST(QMStateDamagedBytes, TheReaderKeepsAllButWhatTheDamageTouchedAtEveryPlaceForEveryByte)
{
    const auto text = tarPitText();
    ASSERT_FALSE(text.empty());
    const auto clean = readChunk(chunkOfText(text));
    ASSERT_NE(clean, nullptr);
    for (const auto& place : places())
    {
        const auto expected = without(*clean, place.touched);
        for (const auto& bytes : damages())
        {
            SCOPED_TRACE(std::string(place.what) + " " + hex(bytes));
            const auto read = readChunk(chunkOfText(damaged(text, place, bytes)));
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(strictxml::check(read->toString().toStdString()), "");
            if (place.outcome == Place::refused)
            {
                EXPECT_FALSE(read->hasTagName("ZARNSETTINGS")) << read->getTagName();
                continue;
            }
            EXPECT_TRUE(without(*read, place.touched)->isEquivalentTo(expected.get(), false));
            if (place.outcome == Place::mendsName)
            {
                EXPECT_EQ(
                    read->getStringAttribute("presetName"),
                    juce::String::fromUTF8(("Tar" + repeated(replacement, bytes.size()) + " Pit").c_str()));
            }
        }
    }
}

TEST(QMStateDamagedBytes, AStateWithStrayBytesLoadsItsReadableValuesAndSavesStrictXmlThatReloadsToItself)
{
    StateTestProcessor p;
    p.setNonRealtime(true);
    p.prepareToPlay(48000.0, 256);
    scramble(p, 5); // values a damaged attribute leaves in place
    const auto before = loadAndSave(p, chunkOf(p));
    const auto previous = readChunk(before);
    const auto text = tarPitText();
    const auto clean = readChunk(loadAndSave(p, chunkOfText(text)));
    ASSERT_EQ(clean->getStringAttribute("presetName"), "Tar Pit");

    for (const auto& place : places())
        for (const auto& bytes :
             {std::string("\xB0"), std::string("\xC3"), std::string("\xED\xA0\x80"), std::string("\xFF")})
        {
            SCOPED_TRACE(std::string(place.what) + " " + hex(bytes));
            loadAndSave(p, before);
            const auto saved = loadAndSave(p, chunkOfText(damaged(text, place, bytes)));
            EXPECT_EQ(strictxml::check(chunkText(saved)), "") << chunkText(saved).substr(0, 300);
            const auto state = readChunk(saved);
            ASSERT_NE(state, nullptr);
            const auto& expected = place.outcome == Place::refused ? *previous : *clean;
            EXPECT_TRUE(without(*state, place.touched)
                            ->isEquivalentTo(without(expected, place.touched).get(), false));
            if (place.outcome == Place::keepsPrevious)
            {
                EXPECT_EQ(state->getStringAttribute(place.touched[0]),
                          previous->getStringAttribute(place.touched[0]));
            }
            EXPECT_EQ(chunkText(loadAndSave(p, saved)), chunkText(saved)) << "reloads to itself";
        }
}
