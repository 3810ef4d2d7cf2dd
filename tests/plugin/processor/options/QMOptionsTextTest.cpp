// The options file's text: what is written reads back, files of earlier versions read whole, and damaged,
// deep, huge and junk files give up only what the damage touched, within the reader's bounds.
#include "processor/options/QMOptionsText.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <string>

namespace
{
using Entries = QMOptionsText::Entries;

// The comparison is case-sensitive, so DarkMode and darkmode are different keys. A missing key
// gives nullopt and an entry with no text gives an empty string, which lets the tests tell a lost
// entry from an empty one.
std::optional<juce::String> valueOf(const Entries& read, const juce::String& key)
{
    for (const auto& [name, value] : read.entries)
        if (name == key)
            return value;
    return std::nullopt;
}

Entries readText(const std::string& text)
{
    return QMOptionsText::read(text);
}

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n";
// Leaves the root element open, and `after` closes it. A case can so put its damage between two
// good entries: DarkMode shows what survives ahead of the damage, DefaultWidth whether the reader
// found its way again behind it.
const std::string before = "<PROPERTIES>\n  <VALUE name=\"DarkMode\" val=\"0.0\"/>\n";
const std::string after = "  <VALUE name=\"DefaultWidth\" val=\"900.0\"/>\n</PROPERTIES>\n";

// Reserves the full length first, since the deep cases append 200,000 pieces; `<PROPERTIES>` alone
// makes 2.4 million bytes.
std::string repeated(const std::string& piece, std::size_t times)
{
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Writes the little-endian byte order mark, then each character followed by a zero byte, so 'A'
// becomes 41 00. This is right for ASCII input only. The braced list appends both characters,
// where a C string would end at the zero.
std::string utf16le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (const char c : ascii)
        out += {c, '\0'};
    return out;
}
} // namespace

TEST(QMOptionsText, WhatIsWrittenReadsBackAndFilesOfEarlierVersionsReadWhole)
{
    // False makes the keys case-sensitive. With JUCE's default the second set below would
    // overwrite DarkMode instead of adding darkmode.
    juce::StringPairArray entries(false);
    entries.set("DarkMode", "0.0");
    entries.set("darkmode", "1.0");
    // Holds the characters that XML must escape in an attribute. The tab matters too: a parser
    // turns a literal one into a space, so it survives only as a character reference.
    entries.set("Odd \"name\" & <more>",
                juce::String::fromUTF8("v\xC3\xA4lue 'with' \"quotes\" & <angles>\ttab"));
    // JUCE's properties files store a value that parses as XML as a child element, not as an
    // attribute, and give it back as single-line text. The value is spelled in just that form, so
    // that the comparisons of text below hold.
    entries.set("Layout", "<WINDOW x=\"3\"><PANE w=\"1\"/></WINDOW>");
    entries.set("Empty", "");

    const auto text = QMOptionsText::write(entries).toStdString();
    const auto read = readText(text);
    EXPECT_TRUE(read.whole);
    // Stops the test on a wrong count, because the loop indexes the read entries by the position
    // of the written ones. That also makes it a check of their order.
    ASSERT_EQ(read.entries.size(), static_cast<std::size_t>(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(read.entries[(std::size_t)i].first, entries.getAllKeys()[i]);
        EXPECT_EQ(read.entries[(std::size_t)i].second, entries.getAllValues()[i]) << entries.getAllKeys()[i];
    }

    // Both ways with JUCE's properties files, which earlier versions used.
    const auto file = juce::File::createTempFile(".qmo");
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    {
        juce::PropertiesFile earlier(file, o);
        // Filling the array directly does not mark the properties as changed, so the save has to
        // be asked for outright.
        earlier.getAllProperties().addArray(entries);
        ASSERT_TRUE(earlier.save());
    }
    const auto earlierText = file.loadFileAsString().toStdString();
    const auto readEarlier = readText(earlierText);
    EXPECT_TRUE(readEarlier.whole);
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(valueOf(readEarlier, entries.getAllKeys()[i]), entries.getAllValues()[i]);
    ASSERT_TRUE(file.replaceWithText(juce::String::fromUTF8(text.data(), (int)text.size())));
    // The constructor loads the file, so the new text must be in place before this line.
    juce::PropertiesFile reread(file, o);
    EXPECT_EQ(reread.getAllProperties(), entries);
    file.deleteFile();

    // A name given twice keeps its first place and its last value.
    const auto twice =
        readText(before + "  <VALUE name=\"X\" val=\"1\"/><VALUE name=\"DarkMode\" val=\"1.0\"/>" + after);
    // DarkMode, X and DefaultWidth: the second DarkMode replaces a value and adds no entry.
    ASSERT_EQ(twice.entries.size(), 3u);
    EXPECT_EQ(twice.entries[0].first, "DarkMode");
    EXPECT_EQ(twice.entries[0].second, "1.0");
}

TEST(QMOptionsText, DamagedDeepHugeAndJunkFilesGiveUpOnlyWhatTheDamageTouched)
{
    const std::size_t deep = 200'000;
    struct Case
    {
        const char* what;
        std::string text;
        // Also false where both entries read back but something else was refused, as with text
        // after the root.
        bool whole;
        const char *darkMode, *defaultWidth; // read back, or null when lost
    };
    // The pairs of cases mark the bounds. Elements nested 32 deep in a value read whole; 40 deep
    // costs that entry alone, and DefaultWidth still reads; 200,000 deep, 1.4 million bytes of
    // tags, costs DefaultWidth as well. DarkMode survives wherever it comes before the damage in a
    // readable root. The binary case passes its length of 8, since the zeros among its bytes would
    // otherwise end the string early.
    const Case cases[] = {
        {"whole", header + before + after, true, "0.0", "900.0"},
        {"marked UTF-8", "\xEF\xBB\xBF" + header + before + after, true, "0.0", "900.0"},
        {"UTF-16 with its mark", utf16le(header + before + after), true, "0.0", "900.0"},
        {"empty root", "<PROPERTIES/>", true, nullptr, nullptr},
        {"cut short", header + before + "  <VALUE name=\"DefaultWidth\" val=\"90", false, "0.0", nullptr},
        {"an entry broken in the middle",
         before + "<VALUE name=\"Bad\" <VALUE name=\"X\" val=\"1\"/>" + after, false, "0.0", "900.0"},
        {"a stray byte in a value", before + "<VALUE name=\"X\" val=\"\xB0\"/>" + after, false, "0.0",
         "900.0"},
        {"a reference that is none", before + "<VALUE name=\"X\" val=\"&bogus;\"/>" + after, false, "0.0",
         "900.0"},
        {"another root", "<OPTIONS><VALUE name=\"DarkMode\" val=\"0.0\"/></OPTIONS>", false, "0.0", nullptr},
        {"text after the root", header + before + after + "junk", false, "0.0", "900.0"},
        {"a document type", "<!DOCTYPE x [<!ENTITY a \"b\">]>" + before + after, false, "0.0", "900.0"},
        {"a value nested 200,000 deep",
         before + "<VALUE name=\"Deep\">" + repeated("<a>", deep) + repeated("</a>", deep) + "</VALUE>" +
             after,
         false, "0.0", nullptr},
        {"a value nested too deep, within the bytes",
         before + "<VALUE name=\"Deep\">" + repeated("<a>", 40) + repeated("</a>", 40) + "</VALUE>" + after,
         false, "0.0", "900.0"},
        {"a value nested as deep as may be",
         before + "<VALUE name=\"Deep\">" + repeated("<a>", 32) + repeated("</a>", 32) + "</VALUE>" + after,
         true, "0.0", "900.0"},
        {"the root nested 200,000 deep", repeated("<PROPERTIES>", deep) + before + after, false, nullptr,
         nullptr},
        {"entries nested 200,000 deep", before + repeated("<VALUE name=\"N\">", deep) + after, false, "0.0",
         nullptr},
        {"an element left open in a value",
         before + "<VALUE name=\"Open\"><a><b></VALUE>" +
             "<VALUE name=\"DefaultWidth\" val=\"900.0\"/></PROPERTIES>",
         false, "0.0", "900.0"},
        {"1.3 million entries",
         before +
             []
             {
                 // Each name carries its number, because a repeated name would only replace a
                 // value and leave the count of entries as it was.
                 std::string s;
                 for (int i = 0; i < 1'300'000; ++i)
                     s += "<VALUE name=\"n" + std::to_string(i) + "\" val=\"0\"/>";
                 return s;
             }() +
             after,
         false, "0.0", nullptr},
        {"as many entries as may be",
         before +
             []
             {
                 std::string s;
                 // Makes maxEntries - 2 entries; DarkMode and DefaultWidth bring the total to
                 // exactly the limit. Adding 2 on the left avoids a subtraction that could wrap in
                 // an unsigned type.
                 for (std::size_t i = 0; i + 2 < QMOptionsText::maxEntries; ++i)
                     s += "<VALUE name=\"k" + std::to_string(i) + "\" val=\"0\"/>";
                 return s;
             }() +
             after,
         true, "0.0", "900.0"},
        {"binary properties", std::string("PROP\x01\0\0\0", 8) + "DarkMode", false, nullptr, nullptr},
        {"junk", "\xFF\xFE\x01 not xml at all \x80\x81 <VALUE", false, nullptr, nullptr},
        {"nothing", "", false, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto read = readText(c.text);
        EXPECT_EQ(read.whole, c.whole);
        EXPECT_LE(read.entries.size(), QMOptionsText::maxEntries);
        const auto expect = [&](const char* key, const char* value)
        {
            const auto got = valueOf(read, key);
            // Null demands that the key is absent, not merely empty. In the other branch a lost
            // key compares as "(lost)", which fails with a readable message and never dereferences
            // an empty optional.
            if (value == nullptr)
                EXPECT_FALSE(got.has_value()) << key << " = " << got.value_or("");
            else
                EXPECT_EQ(got.value_or("(lost)"), value) << key;
        };
        expect("DarkMode", c.darkMode);
        expect("DefaultWidth", c.defaultWidth);
    }
}

TEST(QMOptionsText, EveryCutAndFlipOfAFileReadsOnlyValuesItHolds)
{
    juce::StringPairArray entries(false);
    // Each value is the length of its key, 8.0 for DarkMode and 12.0 for DefaultWidth, and the
    // five lengths differ. A value that ends up under a neighbour's name is therefore noticed.
    for (const auto* key : {"DarkMode", "EnableTooltips", "DefaultHeight", "DefaultWidth", "EnableMTS"})
        entries.set(key, juce::String(juce::String(key).length()) + ".0");
    entries.set("Layout", "<WINDOW x=\"3\"/>");
    const auto text = QMOptionsText::write(entries).toStdString();
    std::map<juce::String, juce::String> written;
    for (int i = 0; i < entries.size(); ++i)
        written[entries.getAllKeys()[i]] = entries.getAllValues()[i];

    // What a damaged text reads is a name of the file with its value, or nothing of it; an entry whose
    // value attribute the damage took reads empty, as a missing value (which no option takes).
    const auto check = [&](const std::string& damaged, bool mayBeWhole)
    {
        const auto read = readText(damaged);
        // One-sided on purpose: where mayBeWhole is false the reader must report damage, and where
        // it is true either answer passes.
        EXPECT_TRUE(mayBeWhole || !read.whole);
        for (const auto& [name, value] : read.entries)
        {
            const auto found = written.find(name);
            if (found == written.end())
                continue; // a name the damage made: it cannot stand for one of ours
            if (value.isNotEmpty())
            {
                EXPECT_EQ(value, found->second) << name;
            }
        }
    };
    for (std::size_t cut = 0; cut < text.size(); ++cut)
        check(text.substr(0, cut), cut >= text.size() - 2); // only the final line end may go
    // The fixed seed and the raw engine output, which the standard defines, give the same damage
    // on every run and platform.
    std::mt19937 draws(58);
    for (int n = 0; n < 3000; ++n)
    {
        auto damaged = text;
        const auto at = draws() % damaged.size();
        // Markup characters plus a zero byte and a byte that is not valid UTF-8 by itself. They
        // are single bytes, so sizeof is also their number.
        const char picks[] = {'<', '>', '"', '/', '=', '&', ';', '\0', '\xB0', ' '};
        damaged[at] = picks[draws() % sizeof picks];
        // A flip inside a number makes another number: only markup is checked here.
        if (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.')
            continue;
        // A flip may put back the character that was there, or change only a letter of a name, and
        // the text is then still well formed.
        check(damaged, true);
    }
}
