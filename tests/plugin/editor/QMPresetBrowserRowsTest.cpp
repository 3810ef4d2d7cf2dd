#include "editor/QMPresetBrowserRows.h"

#include "PresetFixture.h"
#include "plugin/processor/presets/PresetTestSupport.h"
#include "support/FullDisk.h"
#include "support/StrictXml.h"

namespace
{
using Rows = QMPresetBrowserRowList;

TEST(QMPresetBrowserRows, NameIsThePartAfterTheSeparatorAndBeforeTheLastFullStop)
{
    struct Case
    {
        const char* path;
        const char* name;
    } cases[] = {{"/p/Deep.Sub.qmp", "Deep.Sub"},
                 {"/p/Plain.qmp", "Plain"},
                 {"/p.d/NoExtension", "NoExtension"},
                 {"Bare.qmp", "Bare"},
                 {"/p/", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Rows::nameOfPath(c.path), c.name) << c.path;
}

TEST(QMPresetBrowserRows, SearchCutsWordsAtBlanksUntilABlankLeads)
{
    struct Case
    {
        const char* text;
        juce::StringArray words;
    } cases[] = {
        {"bass", {"bass"}},   {"bass dark", {"bass", "dark"}}, {"bass  dark", {"bass", " dark"}},
        {" bass", {" bass"}}, {"bass ", {"bass", ""}},         {"a b c", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rows::tokenise(c.text), c.words) << "'" << c.text << "'";
}

class QMPresetBrowserRowsOnFiles : public PresetFolderFixture
{
protected:
    void SetUp() override
    {
        PresetFolderFixture::SetUp();
        writePreset("Bass Two.qmp", presetText("  <meta artist=\"Ann\" tag=\"Bass\" character=\"Dark\"/>\n"));
        writePreset("Pad 10.qmp", presetText("  <META artist=\"bob\" tag=\"pad\" description=\"slow\"/>\n"));
        writePreset("Pad 9.qmp", presetText());
        writePreset("Broken.qmp", "<ZARNSETTINGS <<< not xml");
        // What the user is told, instead of alerts on the screen.
        auto fake = std::make_unique<FakePresetDialogs>();
        dialogs = fake.get();
        manager->setDialogs(std::move(fake));
        rows.rebuild(*manager);
        rows.sort(Rows::idColumn, true);
    }

    juce::StringArray visibleNames() const
    {
        juce::StringArray names;
        for (int i = 0; i < rows.getNumVisible(); ++i)
            names.add(rows.getCellText(i, Rows::nameColumn));
        return names;
    }

    int positionOf(const juce::String& name) const
    {
        for (int i = 0; i < rows.getNumVisible(); ++i)
            if (rows.getCellText(i, Rows::nameColumn) == name)
                return i;
        return -1;
    }

    int idOf(const juce::String& name) const
    {
        return rows.getCellText(positionOf(name), Rows::idColumn).getIntValue();
    }

    juce::File fileOf(const juce::String& name) const
    {
        return manager->userFolder.getChildFile(name + ".qmp");
    }

    Rows rows;
    FakePresetDialogs* dialogs = nullptr;
};

TEST_F(QMPresetBrowserRowsOnFiles, RowsCarryTheMetadataOfTheirFiles)
{
    ASSERT_EQ(rows.getNumRows(), 4);
    const int bass = positionOf("Bass Two");
    EXPECT_EQ(rows.getCellText(bass, Rows::artistColumn), "Ann");
    EXPECT_EQ(rows.getCellText(bass, Rows::typeColumn), "Bass");
    EXPECT_EQ(rows.getCellText(bass, Rows::characterColumn), "Dark");
    // The element name matches in any case; the attribute names exactly.
    EXPECT_EQ(rows.getCellText(positionOf("Pad 10"), Rows::artistColumn), "bob");
    // An unparsable file still gets a row, with empty metadata.
    const int broken = positionOf("Broken");
    ASSERT_GE(broken, 0);
    for (int column = Rows::artistColumn; column <= Rows::descriptionColumn; ++column)
        EXPECT_EQ(rows.getCellText(broken, column), "");
    EXPECT_FALSE(rows.getVisible(broken)->factory);
    // Outside the table: "-1".
    EXPECT_EQ(rows.getCellText(99, Rows::nameColumn), "-1");
    EXPECT_EQ(rows.getCellText(0, 8), "-1");
    EXPECT_EQ(rows.getCellText(-1, Rows::idColumn), "-1");
}

TEST_F(QMPresetBrowserRowsOnFiles, SearchFindsRowsWhoseOneTextHoldsEveryWord)
{
    struct Case
    {
        const char* search;
        juce::StringArray names;
    } cases[] = {
        {"", {"Bass Two", "Broken", "Pad 10", "Pad 9"}},
        {"BASS", {"Bass Two"}},
        {"bass dark", {}}, // "bass" is in the name and the tag, "dark" only in the character
        {"pad slow", {}},  // name and description are different texts
        {"pad", {"Pad 10", "Pad 9"}},
        {"ann", {"Bass Two"}},
        {"pad  10", {"Pad 10"}}, // the second word is " 10"
        {"pad ", {"Pad 10", "Pad 9"}},
        {"1", {"Pad 10"}}, // the ID is not searched
    };
    for (const auto& c : cases)
    {
        rows.applySearch(c.search);
        auto names = visibleNames();
        names.sort(false);
        EXPECT_EQ(names, c.names) << "'" << c.search << "'";
    }
}

TEST_F(QMPresetBrowserRowsOnFiles, SortingIsNaturalAndReversible)
{
    rows.sort(Rows::nameColumn, true);
    EXPECT_EQ(visibleNames(), juce::StringArray({"Bass Two", "Broken", "Pad 9", "Pad 10"}));
    rows.sort(Rows::nameColumn, false);
    EXPECT_EQ(visibleNames(), juce::StringArray({"Pad 10", "Pad 9", "Broken", "Bass Two"}));
    // Equal keys (two rows without a type) keep their order by name, either way the column sorts.
    rows.sort(Rows::typeColumn, true);
    EXPECT_EQ(visibleNames(), juce::StringArray({"Broken", "Pad 9", "Bass Two", "Pad 10"}));
    rows.sort(Rows::typeColumn, false);
    EXPECT_EQ(visibleNames(), juce::StringArray({"Pad 10", "Bass Two", "Broken", "Pad 9"}));
    rows.sort(Rows::idColumn, true);
    for (int i = 0; i < rows.getNumVisible(); ++i)
        EXPECT_EQ(rows.getCellText(i, Rows::idColumn), juce::String(i));
    // Column 0 keeps the order and the stored sort.
    rows.sort(0, false);
    EXPECT_EQ(rows.getSortColumn(), Rows::idColumn);
    EXPECT_TRUE(rows.isSortedForwards());
}

TEST_F(QMPresetBrowserRowsOnFiles, AnEditWritesOnlyTheMetaAttributeBackIntoItsFile)
{
    const auto file = fileOf("Pad 9");
    rows.setPresetMetadata(*manager, idOf("Pad 9"), positionOf("Pad 9"), Rows::artistColumn, "Cleo");
    auto root = juce::XmlDocument::parse(file);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getStringAttribute("cutoff"), "0.5");
    EXPECT_EQ(root->getStringAttribute("version"), "1.3.0");
    ASSERT_EQ(root->getNumChildElements(), 2);
    EXPECT_EQ(root->getChildElement(0)->getTagName(), "Other");
    EXPECT_EQ(root->getChildElement(0)->getStringAttribute("keep"), "yes");
    // "meta" appended at the end.
    EXPECT_EQ(root->getChildElement(1)->getTagName(), "meta");
    EXPECT_EQ(root->getChildElement(1)->getStringAttribute("artist"), "Cleo");
    EXPECT_EQ(rows.getCellText(positionOf("Pad 9"), Rows::artistColumn), "Cleo");
    // The manager's current preset moved to the edited file.
    EXPECT_EQ(manager->presetFiles[manager->getCurrentIndex()], file);

    // An existing element (of any case) takes the value; every column has its attribute.
    const struct
    {
        int column;
        const char* attribute;
    } columns[] = {{Rows::bankColumn, "bank"},
                   {Rows::typeColumn, "tag"},
                   {Rows::characterColumn, "character"},
                   {Rows::descriptionColumn, "description"}};
    for (const auto& c : columns)
    {
        rows.setPresetMetadata(*manager, idOf("Pad 10"), positionOf("Pad 10"), c.column,
                               "v" + juce::String(c.column));
        auto padTen = juce::XmlDocument::parse(fileOf("Pad 10"));
        ASSERT_NE(padTen, nullptr);
        ASSERT_NE(padTen->getChildByName("META"), nullptr);
        EXPECT_EQ(padTen->getChildByName("META")->getStringAttribute(c.attribute),
                  "v" + juce::String(c.column));
        EXPECT_EQ(padTen->getNumChildElements(), 2) << "no second element";
    }
}

TEST_F(QMPresetBrowserRowsOnFiles, MetadataWithSpecialsRoundTrips)
{
    const juce::String texts[] = {"a < b & \"c\" > 'd'", "line one\nline two\r\nthree",
                                  juce::CharPointer_UTF8("Ærø ünïcødé ✓ 音"), "  padded  ", "None"};
    for (const auto& text : texts)
    {
        rows.setPresetMetadata(*manager, idOf("Pad 9"), positionOf("Pad 9"), Rows::descriptionColumn, text);
        EXPECT_EQ(Rows::readMetadata(fileOf("Pad 9"))[4], text);
    }
}

// A file the edit cannot be written into stays byte for byte, the row keeps what the file holds, and the
// user is told why: a text only mending could read would be lost by writing the file back.
TEST_F(QMPresetBrowserRowsOnFiles, AnEditThatCannotBeWrittenLeavesFileAndRowAndSaysWhy)
{
    struct Case
    {
        const char* what;
        const char* name;
        std::string text; // empty: the file went after the rows were built
        const char* reason;
    } cases[] = {
        {"metadata not UTF-8", "Latin",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZARNSETTINGS cutoff=\"0.5\">\n"
         "  <meta artist=\"Caf\xe9\" bank=\"Mine\"/>\n</ZARNSETTINGS>\n",
         "the file holds text that is not UTF-8"},
        {"no preset", "Broken", "<ZARNSETTINGS <<< not xml", "the file could not be read as a preset"},
        {"gone", "Pad 9", "", "the file no longer exists"},
    };
    writePreset("Latin.qmp", "");
    const auto& latin = cases[0].text;
    ASSERT_TRUE(fileOf("Latin").replaceWithData(latin.data(), latin.size()));
    rows.rebuild(*manager);
    // The row shows the artist as the reader mends it.
    EXPECT_EQ(rows.getCellText(positionOf("Latin"), Rows::artistColumn),
              juce::String(juce::CharPointer_UTF8("Caf\xef\xbf\xbd")));
    fileOf("Pad 9").deleteFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        dialogs->errors.clear();
        const auto file = fileOf(c.name);
        juce::MemoryBlock before;
        file.loadFileAsData(before);
        const auto shown = rows.getCellText(positionOf(c.name), Rows::artistColumn);
        rows.setPresetMetadata(*manager, idOf(c.name), positionOf(c.name), Rows::artistColumn, "Cleo");
        juce::MemoryBlock after;
        file.loadFileAsData(after);
        EXPECT_EQ(before, after);
        EXPECT_EQ(file.existsAsFile(), !c.text.empty());
        EXPECT_EQ(rows.getCellText(positionOf(c.name), Rows::artistColumn), shown);
        EXPECT_EQ(dialogs->errors.size(), 1u) << "nothing said";
        if (dialogs->errors.empty())
            continue;
        EXPECT_EQ(dialogs->errors[0].title, "Preset Not Saved");
        EXPECT_TRUE(
            dialogs->errors[0].message.startsWith("'" + juce::String(c.name) + "' could not be written"))
            << dialogs->errors[0].message;
        EXPECT_TRUE(dialogs->errors[0].message.contains(c.reason)) << dialogs->errors[0].message;
    }
    // The way out the message gives: saved again by the preset manager, the file is UTF-8 and takes the
    // edit (the mended artist kept).
    ASSERT_TRUE(processor->saveStateFile(fileOf("Latin")).wasOk());
    dialogs->errors.clear();
    rows.setPresetMetadata(*manager, idOf("Latin"), positionOf("Latin"), Rows::bankColumn, "Theirs");
    EXPECT_TRUE(dialogs->errors.empty());
    const auto meta = Rows::readMetadata(fileOf("Latin"));
    EXPECT_EQ(meta[0], juce::String(juce::CharPointer_UTF8("Caf\xef\xbf\xbd")));
    EXPECT_EQ(meta[1], "Theirs");
}

// On a disk with room for part of the file: the preset stays as it was, the list keeps the text it showed
// and the user is told that the preset was not saved, and why.
TEST_F(QMPresetBrowserRowsOnFiles, AnEditOnAFullDiskKeepsThePresetAndSaysWhy)
{
    auto* shown = dialogs;
    const auto file = fileOf("Bass Two");
    const auto kept = file.loadFileAsString();
    {
        const zezi::files::FullDisk full(manager->userFolder, 100);
        rows.setPresetMetadata(*manager, idOf("Bass Two"), positionOf("Bass Two"), Rows::artistColumn,
                               "Cleo");
    }
    EXPECT_EQ(file.loadFileAsString(), kept);
    EXPECT_EQ(rows.getCellText(positionOf("Bass Two"), Rows::artistColumn), "Ann");
    ASSERT_EQ(shown->errors.size(), 1u);
    EXPECT_EQ(shown->errors[0].title, "Preset Not Saved");
    EXPECT_TRUE(shown->errors[0].message.contains("'Bass Two' could not be written"))
        << shown->errors[0].message;
    EXPECT_TRUE(shown->errors[0].message.contains("No space left on device")) << shown->errors[0].message;
    EXPECT_EQ(manager->userFolder.getNumberOfChildFiles(juce::File::findFiles, "*"), 4)
        << "no file left behind";
}

TEST_F(QMPresetBrowserRowsOnFiles, AnEditOfADamagedFileWritesStrictXmlOrNothing)
{
    // The first attribute name damaged: by a stray byte, which no preset reader takes, or into a name the
    // lenient reader takes but XML does not.
    struct Case
    {
        const char* what;
        std::string firstName;
        bool edited;
    } cases[] = {
        {"stray byte", "vers\xB0ion", false},
        {"leading digit", "1version", true},
        {"prefix", "x:version", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZARNSETTINGS " + c.firstName +
                                 "=\"1.3.0\" cutoff=\"0.5\">\n  <Other keep=\"yes\"/>\n</ZARNSETTINGS>\n";
        const auto file = fileOf("Pad 9");
        ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));
        rows.setPresetMetadata(*manager, idOf("Pad 9"), positionOf("Pad 9"), Rows::artistColumn, "Dora");

        juce::MemoryBlock after;
        ASSERT_TRUE(file.loadFileAsData(after));
        const std::string written(static_cast<const char*>(after.getData()), after.getSize());
        if (!c.edited)
        {
            EXPECT_EQ(written, text) << "left as it was";
            continue;
        }
        EXPECT_EQ(strictxml::check(written), "") << written;
        const auto root = juce::parseXML(juce::String::fromUTF8(written.data(), (int)written.size()));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getNumAttributes(), 1) << "only the damaged name goes";
        EXPECT_EQ(root->getStringAttribute("cutoff"), "0.5");
        ASSERT_NE(root->getChildByName("Other"), nullptr);
        EXPECT_EQ(root->getChildByName("Other")->getStringAttribute("keep"), "yes");
        EXPECT_EQ(Rows::readMetadata(file)[0], "Dora");
    }
}

TEST_F(QMPresetBrowserRowsOnFiles, RowsThatAreGoneWriteNothing)
{
    std::map<juce::String, juce::MemoryBlock> before;
    for (const auto& f : manager->userFolder.findChildFiles(juce::File::findFiles, false))
        f.loadFileAsData(before[f.getFullPathName()]);
    for (const int id : {-1, 4, 1000, std::numeric_limits<int>::min()})
        rows.setPresetMetadata(*manager, id, 0, Rows::artistColumn, "Nobody");
    for (const auto& [path, data] : before)
    {
        juce::MemoryBlock now;
        juce::File(path).loadFileAsData(now);
        EXPECT_EQ(now, data) << path;
    }
}

TEST_F(QMPresetBrowserRowsOnFiles, AfterASaveAndADeleteEditsStillReachTheirOwnFile)
{
    // The browser was built; a save adds a file that sorts before "Pad 9" in the manager's list.
    const int padNineId = idOf("Pad 9");
    const int padNinePosition = positionOf("Pad 9");
    writePreset("Bass One.qmp", presetText());
    ASSERT_EQ(manager->numPresets, 5);
    // The old row still names its own file.
    rows.setPresetMetadata(*manager, padNineId, padNinePosition, Rows::artistColumn, "Kept");
    EXPECT_EQ(Rows::readMetadata(fileOf("Pad 9"))[0], "Kept");
    EXPECT_EQ(Rows::readMetadata(fileOf("Pad 10"))[0], "bob");
    EXPECT_EQ(Rows::readMetadata(manager->userFolder.getChildFile("Bass One.qmp"))[0], "");

    // A rebuild follows the changed path list.
    EXPECT_TRUE(rows.rebuild(*manager));
    EXPECT_EQ(rows.getNumRows(), 5);
    EXPECT_FALSE(rows.rebuild(*manager));

    // A delete followed by a save keeps the count but changes the list: the rows follow.
    fileOf("Bass Two").deleteFile();
    writePreset("Zed.qmp", presetText());
    ASSERT_EQ(manager->numPresets, 5);
    EXPECT_TRUE(rows.rebuild(*manager));
    EXPECT_EQ(positionOf("Bass Two"), -1);
    EXPECT_GE(positionOf("Zed"), 0);
    rows.setPresetMetadata(*manager, idOf("Pad 10"), positionOf("Pad 10"), Rows::bankColumn, "B");
    EXPECT_EQ(Rows::readMetadata(fileOf("Pad 10"))[1], "B");
}
} // namespace
