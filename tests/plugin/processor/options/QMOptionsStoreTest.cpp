/*
 * Exercises the options store against real files in a throwaway home folder: defaults, saved
 * values, several stores sharing one file, damaged or odd files, and saves that fail. Most tests
 * put a file in place, run startUp, change an option, and then compare three layers: the option's
 * value, the store's file object in memory, and the XML on disk, which is parsed separately from
 * the store. Delayed saves need the message loop to run, so tests either pump it or end the
 * store's scope before they look at the disk.
 */
#include "processor/options/QMOptionDarkMode.h"
#include "processor/options/QMOptionDefaultWindowHeight.h"
#include "processor/options/QMOptionDefaultWindowWidth.h"
#include "processor/options/QMOptionTooltips.h"
#include "processor/options/QMOptionTrueDUZORBypass.h"
#include "processor/options/QMOptionsStore.h"
#include "processor/options/QMZARNOptionEnableMTS.h"
#include "support/FreshFolder.h"
#include "support/FullDisk.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Points HOME and XDG_CONFIG_HOME at a fresh folder so that no test touches the real user's options.
class OptionsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("ZEZI_TEST_TMP");
        auto root =
            base != nullptr ? juce::File(base) : juce::File::getSpecialLocation(juce::File::tempDirectory);
        home = zezi::files::freshFolder(root.getChildFile("options-home"), "home");
        ASSERT_TRUE(home.isDirectory());
        // Both variables are saved before the first setenv, as TearDown puts back whatever is held
        // here.
        saveVariable("HOME", savedHome);
        saveVariable("XDG_CONFIG_HOME", savedConfig);
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        restoreVariable("HOME", savedHome);
        restoreVariable("XDG_CONFIG_HOME", savedConfig);
        home.deleteRecursively();
    }

    // Spelled out by hand instead of asking the store, so the tests notice if the store's own
    // location moves. It depends on the XDG_CONFIG_HOME value set in SetUp.
    juce::File optionsFile() const { return home.getChildFile(".config/Rerazozed/Rerazozed ZEZI.qmo"); }

    // Starts the options the way the processor's initialisation does.
    static void startUp(QMOptionsStore& store, bool withEffectRow = true)
    {
        // The order matters. Without a file object reading and writing do nothing, so it comes
        // first; the options must exist before they can be read; and reading comes before writing
        // so that saved values win over defaults.
        store.createOptionsFile();
        store.createFrameworkOptions(withEffectRow);
        store.addOption<QMZARNOptionEnableMTS>();
        store.readAllOptions();
        store.writeAllOptions();
    }

    // Runs the message loop (where the file object's save timer fires) until the file holds a key.
    static bool pumpUntil(const std::function<bool()>& done)
    {
        // Gives up after 400 turns of 10 ms, about 4 seconds, and then asks once more, so a
        // condition met in the last turn still counts.
        for (int i = 0; i < 400 && !done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return done();
    }

    // Parses the file afresh on each call and gives null when it is absent or not well formed.
    std::unique_ptr<juce::XmlElement> readFileXml() const { return juce::parseXML(optionsFile()); }

    // Empty when the file does not parse or has no such key, which value_or in the tests turns
    // into a text that cannot match. With duplicate names the first entry counts, and names are
    // compared case-sensitively.
    std::optional<juce::String> valueOnDisk(const juce::String& key) const
    {
        auto xml = readFileXml();
        if (xml == nullptr)
            return std::nullopt;
        for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
            if (e->getStringAttribute("name") == key)
                return e->getStringAttribute("val");
        return std::nullopt;
    }

    // Returns void because the ASSERT macros leave the enclosing function with a plain return. The
    // folder is created first, since a fresh home has no .config folder yet.
    void writeFile(const juce::String& text) const
    {
        ASSERT_TRUE(optionsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE(optionsFile().replaceWithText(text));
    }

    juce::File home;

private:
    // Copies the text, because the pointer from getenv may not survive a later setenv. A variable
    // that was not set leaves the slot empty.
    static void saveVariable(const char* name, std::optional<std::string>& slot)
    {
        if (const char* v = std::getenv(name))
            slot = v;
    }
    // An empty slot means the variable did not exist before, so it is removed again rather than
    // set to an empty text, which other code could tell apart.
    static void restoreVariable(const char* name, const std::optional<std::string>& slot)
    {
        if (slot)
            setenv(name, slot->c_str(), 1);
        else
            unsetenv(name);
    }

    std::optional<std::string> savedHome, savedConfig;
};

// What one option must look like right after start-up. The two flags are ints because the option's
// own fields are compared with them directly.
struct OptionRow
{
    const char* key;
    const char* title;
    const char* description;
    float defaultValue;
    int perInstance;
    int hidden;
};

// The rows stand in the order in which startUp creates the options, as the fresh-installation test
// compares by index. A new option needs its row at the matching place; other tests use the keys to
// check that a rewritten file is complete.
const OptionRow optionTable[] = {
    {"DarkMode", "Use Dark Skin", "Toggles the interface between dark and light color schemes.", 1, 0, 0},
    {"EnableTooltips", "Enable Tooltips",
     "When enabled, helpful hints will appear when holding your mouse cursor above interface controls, such "
     "as "
     "this one!",
     1, 0, 0},
    {"DefaultHeight", "Default Height", "Default Height. Should not be visible.", 0, 1, 1},
    {"DefaultWidth", "Default Width", "Default Width. Should not be visible.", 0, 1, 1},
    {"TrueDUZORBypass", "True DUZOR Bypass",
     "When enabled, bypassing an effect on the DUZOR row will also bypass its output gain.", 0, 1, 0},
    {"EnableMTS", "Enable MTS-ESP Tuning",
     "When enabled, ZEZI will appear as a client to the MTS-ESP microtuning tool.", 1, 1, 0},
};
} // namespace

TEST(QMOption, StartsUndefined)
{
    QMOption option;
    EXPECT_EQ(option.getKey(), "optionundefined");
    EXPECT_EQ(option.getTitle(), "Undefined Option");
    EXPECT_EQ(option.getDescription(), "This option is undefined");
    EXPECT_EQ(option.getValue(), 0.0f);
    EXPECT_EQ(option.defaultValue, 0.0f);
    EXPECT_EQ(option.perInstance, 0);
    EXPECT_EQ(option.hidden, 0);
}

TEST_F(OptionsFileTest, LivesInTheUsersApplicationDataFolder)
{
    // Fails if the store ignores the redirected variables, in which case the other tests would be
    // looking at the wrong file.
    EXPECT_EQ(QMOptionsStore::getDefaultOptionsFile(), optionsFile());

    QMOptionsStore store;
    const auto o = store.getFileOptions();
    // This store is built without an argument, so the delay is the default one; most other tests
    // pass a short delay to stay quick.
    EXPECT_EQ(o.millisecondsBeforeSaving, 3000);
    EXPECT_EQ(o.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE(o.ignoreCaseOfKeyNames);
    EXPECT_FALSE(o.commonToAllUsers);
}

TEST_F(OptionsFileTest, FreshInstallationHoldsEveryOptionAtItsDefault)
{
    QMOptionsStore store(20);
    startUp(store);

    const auto& options = store.getOptions();
    // An ASSERT, because the loop below indexes the table by the option's position and must not
    // run past its end.
    ASSERT_EQ(options.size(), std::size(optionTable));
    for (size_t i = 0; i < options.size(); ++i)
    {
        const auto& row = optionTable[i];
        SCOPED_TRACE(row.key);
        EXPECT_EQ(options[i]->getKey(), row.key);
        EXPECT_EQ(options[i]->getTitle(), row.title);
        EXPECT_EQ(options[i]->getDescription(), row.description);
        EXPECT_EQ(options[i]->getValue(), row.defaultValue);
        EXPECT_EQ(options[i]->defaultValue, row.defaultValue);
        EXPECT_EQ(options[i]->perInstance, row.perInstance);
        EXPECT_EQ(options[i]->hidden, row.hidden);
        // The file object already holds the key in memory here, although the disk has no file yet.
        EXPECT_TRUE(store.getOptionsFile()->containsKey(row.key));
    }

    // Nothing is written until the delay has passed on the message loop.
    EXPECT_FALSE(optionsFile().exists());
    ASSERT_TRUE(pumpUntil([&] { return optionsFile().existsAsFile(); }));
    for (const auto& row : optionTable)
        EXPECT_EQ(valueOnDisk(row.key).value_or("missing").getDoubleValue(), row.defaultValue) << row.key;
}

TEST_F(OptionsFileTest, WithoutEffectRowTheBypassOptionIsNeitherReadNorWritten)
{
    // The saved value is 1.0 while the option's default is 0, so a store that wrote the option
    // anyway would be caught by the last check.
    writeFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES><VALUE name="TrueDUZORBypass" val="1.0"/></PROPERTIES>)");
    {
        QMOptionsStore store(20);
        startUp(store, false);
        // The six options of the table less the bypass one.
        EXPECT_EQ(store.getOptions().size(), 5u);
        EXPECT_EQ(store.findOption("TrueDUZORBypass"), nullptr);
        ASSERT_NE(store.findOption("EnableMTS"), nullptr);
    }
    // Another instance's value survives untouched.
    EXPECT_EQ(valueOnDisk("TrueDUZORBypass").value_or(""), "1.0");
}

TEST_F(OptionsFileTest, ReadsSavedValuesAndKeepsKeysItDoesNotKnow)
{
    // Each entry covers one rule: a value unlike its default (DarkMode is 1 by default), a key
    // differing just in case with the opposite value, -1, a key no option has, and a value held as
    // an XML child instead of a val attribute. EnableMTS is left out on purpose.
    writeFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="DarkMode" val="0.0"/>
  <VALUE name="DefaultWidth" val="1200.0"/>
  <VALUE name="DefaultHeight" val="-1"/>
  <VALUE name="FutureOption" val="seven"/>
  <VALUE name="darkmode" val="1.0"/>
  <VALUE name="Layout"><WINDOW x="3"/></VALUE>
</PROPERTIES>)");

    QMOptionsStore store(20);
    startUp(store);
    EXPECT_FALSE(store.wasRepaired());
    EXPECT_EQ(store.findOption("DarkMode")->getValue(), 0.0f); // keys are case-sensitive
    EXPECT_EQ(store.findOption("DefaultWidth")->getValue(), 1200.0f);
    EXPECT_EQ(store.findOption("DefaultHeight")->getValue(), 0.0f); // -1 counts as absent
    EXPECT_EQ(store.findOption("EnableMTS")->getValue(), 1.0f);     // absent: default

    // A change writes the file.
    store.findOption("DarkMode")->setValue(1.0f);
    store.saveOption(*store.findOption("DarkMode"));
    // Saving one option rewrites the file, so entries that belong to no option must be carried
    // over from what was read.
    EXPECT_EQ(valueOnDisk("FutureOption").value_or(""), "seven");
    EXPECT_EQ(valueOnDisk("darkmode").value_or(""), "1.0");
    auto xml = readFileXml();
    ASSERT_NE(xml, nullptr);
    // The layout value lives in a child element, so valueOnDisk cannot show it; the child and its
    // attribute are looked up directly.
    bool layoutKept = false;
    for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
        if (e->getStringAttribute("name") == "Layout")
            layoutKept = e->getChildByName("WINDOW") != nullptr &&
                         e->getChildByName("WINDOW")->getIntAttribute("x") == 3;
    EXPECT_TRUE(layoutKept);
    EXPECT_EQ(valueOnDisk("DefaultHeight").value_or(""), "0.0"); // rewritten with the value in use
}

TEST_F(OptionsFileTest, SaveOptionWritesAtOnceAndTheDelayedSaveCatchesOtherChanges)
{
    QMOptionsStore store(50);
    startUp(store);
    // Lets the save left over from start-up happen first, so that the writes below come from the
    // changes made here.
    ASSERT_TRUE(pumpUntil([&] { return optionsFile().existsAsFile(); }));

    auto* tooltips = store.findOption("EnableTooltips");
    tooltips->setValue(0.0f);
    store.saveOption(*tooltips);
    // No message loop has run since saveOption, so the value can be on disk just because that call
    // wrote it itself.
    EXPECT_EQ(valueOnDisk("EnableTooltips").value_or(""), "0.0");

    // A change through the file object alone waits for the timer.
    store.findOption("DefaultWidth")->setValue(900.0f);
    store.writeAllOptions();
    // Still the old value, and reliably so: the timer needs the message loop, which has not run
    // since the change.
    EXPECT_EQ(valueOnDisk("DefaultWidth").value_or(""), "0.0");
    EXPECT_TRUE(pumpUntil([&] { return valueOnDisk("DefaultWidth").value_or("") == "900.0"; }));
}

TEST_F(OptionsFileTest, PendingChangesAreSavedWhenTheStoreGoes)
{
    {
        QMOptionsStore store; // the real 3000 ms delay; never reached here
        startUp(store);
        store.findOption("DarkMode")->setValue(0.0f);
        store.writeAllOptions();
        // The loop never runs in this scope, so the timer cannot fire, and the file checked below
        // must come from the store's destruction.
        EXPECT_FALSE(optionsFile().exists());
    }
    EXPECT_EQ(valueOnDisk("DarkMode").value_or(""), "0.0");
}

TEST_F(OptionsFileTest, AnotherInstanceSeesASavedChangeAfterReloading)
{
    // Both stores start before the change, so the second holds the old value of 1 in memory until
    // it reloads.
    QMOptionsStore first(20), second(20);
    startUp(first);
    startUp(second);

    auto* dark = first.findOption("DarkMode");
    dark->setValue(0.0f);
    first.saveOption(*dark);

    // Two steps are needed: reloading refreshes the file object, and readOption then carries the
    // value from there into the option.
    second.reloadOptionsFile();
    second.readOption(*second.findOption("DarkMode"));
    EXPECT_EQ(second.findOption("DarkMode")->getValue(), 0.0f);
}

TEST_F(OptionsFileTest, EachInstancesChangeSurvivesAnothersSaveAndTheThirdSeesBoth)
{
    // Each change is saved at once, and through the delayed save or when the store goes.
    for (const int delay : {0, 20, -1})
    {
        SCOPED_TRACE(delay);
        // Starts each delay without the values of the previous pass, which would otherwise satisfy
        // the checks by themselves.
        optionsFile().deleteFile();
        {
            QMOptionsStore first(delay), second(delay);
            startUp(first);
            startUp(second);
            // Forces the file onto the disk for each delay, including -1, where no timer is to be
            // relied on.
            ASSERT_TRUE(first.getOptionsFile()->save());

            auto* tooltips = first.findOption("EnableTooltips");
            tooltips->setValue(0.0f);
            first.saveOption(*tooltips);
            EXPECT_EQ(valueOnDisk("EnableTooltips").value_or(""), "0.0");

            // The second has not read the file since; its own change keeps the first one's.
            auto* dark = second.findOption("DarkMode");
            dark->setValue(0.0f);
            second.saveOption(*dark);
            EXPECT_EQ(valueOnDisk("DarkMode").value_or(""), "0.0");
            EXPECT_EQ(valueOnDisk("EnableTooltips").value_or(""), "0.0");

            // A change waiting for the timer is kept over a reload, and still keeps the others'.
            second.getOptionsFile()->setValue("DefaultWidth", 900.0);
            second.reloadOptionsFile();
            EXPECT_EQ(second.getOptionsFile()->getValue("DefaultWidth"), "900.0");
        }
        // Both stores are gone by now, the second before the first, as locals are destroyed in
        // reverse order. The first never learned of the 900, so its end must not undo it.
        EXPECT_EQ(valueOnDisk("DefaultWidth").value_or(""), "900.0");
        EXPECT_EQ(valueOnDisk("EnableTooltips").value_or(""), "0.0");

        // A new store has nothing but the file to go by, so this shows that the combined result
        // also reads back into options.
        QMOptionsStore third(delay);
        startUp(third);
        EXPECT_EQ(third.findOption("EnableTooltips")->getValue(), 0.0f);
        EXPECT_EQ(third.findOption("DarkMode")->getValue(), 0.0f);
        EXPECT_EQ(third.findOption("DefaultWidth")->getValue(), 900.0f);
    }
}

TEST_F(OptionsFileTest, APipeInPlaceOfTheFileIsNeitherOpenedNorWritten)
{
    ASSERT_TRUE(optionsFile().getParentDirectory().createDirectory());
    ASSERT_EQ(::mkfifo(optionsFile().getFullPathName().toRawUTF8(), 0600), 0);
    {
        // Opening the pipe for reading would wait for a writer here.
        QMOptionsStore store(0);
        startUp(store);
        // The pipe counts as a file that could not be used, and the defaults apply: DarkMode is 1.
        EXPECT_TRUE(store.wasRepaired());
        EXPECT_EQ(store.findOption("DarkMode")->getValue(), 1.0f);
        store.findOption("DarkMode")->setValue(0.0f);
        store.saveOption(*store.findOption("DarkMode"));
        // A save must report failure here instead of blocking, since opening a pipe for writing
        // waits for a reader in the same way.
        EXPECT_FALSE(store.getOptionsFile()->save());
        store.reloadOptionsFile();
    }
    struct stat info
    {
    };
    // lstat looks at the path itself without opening it, so the check cannot hang and would notice
    // a plain file put in the pipe's place.
    ASSERT_EQ(::lstat(optionsFile().getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // Setting the file aside would mean reading or moving the pipe, so there must be no damaged
    // copy either.
    EXPECT_TRUE(optionsFile()
                    .getParentDirectory()
                    .findChildFiles(juce::File::findFiles, false, "*.damaged*")
                    .isEmpty());
    optionsFile().deleteFile();
}

TEST_F(OptionsFileTest, EntriesThatAreNotFiniteNumbersKeepTheCurrentValue)
{
    // Five entries fail in different ways: plain text, not-a-number, a number too large for a
    // double, digits with trailing text, and an empty value. The last one, a 1 with spaces around
    // it, is accepted, and shows it by differing from its default of 0.
    writeFile(R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="DarkMode" val="abc"/>
  <VALUE name="EnableTooltips" val="nan"/>
  <VALUE name="DefaultWidth" val="1e400"/>
  <VALUE name="DefaultHeight" val="12px"/>
  <VALUE name="EnableMTS" val=""/>
  <VALUE name="TrueDUZORBypass" val=" 1 "/>
</PROPERTIES>)");

    QMOptionsStore store(20);
    startUp(store);
    EXPECT_EQ(store.findOption("DarkMode")->getValue(), 1.0f);
    EXPECT_EQ(store.findOption("EnableTooltips")->getValue(), 1.0f);
    EXPECT_EQ(store.findOption("DefaultWidth")->getValue(), 0.0f);
    EXPECT_EQ(store.findOption("DefaultHeight")->getValue(), 0.0f);
    EXPECT_EQ(store.findOption("EnableMTS")->getValue(), 1.0f);
    EXPECT_EQ(store.findOption("TrueDUZORBypass")->getValue(), 1.0f);
    // The defaults replace the bad entries in the file.
    EXPECT_EQ(store.getOptionsFile()->getValue("DarkMode"), "1.0");
}

TEST_F(OptionsFileTest, DamagedFileGivesUpOnlyTheEntriesThatNoLongerParse)
{
    // One damaged file and what must be rescued from it. A darkMode of 0 means the entry was
    // recovered, since the default is 1.
    struct Case
    {
        const char* name;
        const char* text;
        float darkMode;      // read back
        const char* keptKey; // foreign key that must survive, or null
    };
    // In the broken middle case the entry named Bad has no end, yet DarkMode right after it must
    // still be found. With the wrong root tag the entries are whole and are moved under the right
    // root. In the cut child case Foreign survives with its XML value, while X is lost and
    // DarkMode, never mentioned, stays at 1.
    const Case cases[] = {
        {"truncated",
         "<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"DarkMode\" val=\"0.0\"/>\n"
         "  <VALUE name=\"Foreign\" val=\"7\"/>\n  <VALUE name=\"EnableMT",
         0.0f, "Foreign"},
        {"broken entry in the middle",
         "<PROPERTIES><VALUE name=\"Foreign\" val=\"7\"/><VALUE name=\"Bad\" "
         "<VALUE name=\"DarkMode\" val=\"0.0\"/></PROPERTIES>",
         0.0f, "Foreign"},
        {"wrong root tag",
         "<OPTIONS><VALUE name=\"DarkMode\" val=\"0\"/><VALUE name=\"Foreign\" val=\"7\"/></OPTIONS>", 0.0f,
         "Foreign"},
        {"xml value child cut",
         "<PROPERTIES><VALUE name=\"Foreign\"><A b=\"1\"/></VALUE><VALUE name=\"X\"><A", 1.0f, "Foreign"},
        {"garbage", "\xff\xfe\x01 not xml at all \x80\x81 <VALUE", 1.0f, nullptr},
        {"empty", "", 1.0f, nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from its own bytes and not from the file rewritten in the case before.
        optionsFile().deleteFile();
        ASSERT_TRUE(optionsFile().getParentDirectory().createDirectory());
        // An empty write would delete the file: create it instead.
        ASSERT_TRUE(std::strlen(c.text) == 0 ? optionsFile().create().wasOk()
                                             : optionsFile().replaceWithData(c.text, std::strlen(c.text)));
        {
            QMOptionsStore store(20);
            startUp(store);
            EXPECT_TRUE(store.wasRepaired());
            EXPECT_EQ(store.findOption("DarkMode")->getValue(), c.darkMode);
            EXPECT_EQ(store.findOption("EnableMTS")->getValue(), 1.0f);
            // The damaged file lies beside the new one as it was (an empty one held nothing to keep).
            const auto aside = store.getOptionsFile()->getDamagedCopy();
            EXPECT_EQ(aside.existsAsFile(), std::strlen(c.text) > 0);
            if (aside.existsAsFile())
            {
                // Compared as raw bytes, because the garbage case is not valid text and would not
                // survive a conversion to a string.
                juce::MemoryBlock kept;
                ASSERT_TRUE(aside.loadFileAsData(kept));
                EXPECT_EQ(kept, juce::MemoryBlock(c.text, std::strlen(c.text)));
                // Removed so that the next case cannot mistake this copy for its own.
                aside.deleteFile();
            }
        }
        // The file is rewritten whole: every option plus what survived.
        auto xml = readFileXml();
        ASSERT_NE(xml, nullptr);
        EXPECT_TRUE(xml->hasTagName("PROPERTIES"));
        for (const auto& row : optionTable)
            EXPECT_TRUE(valueOnDisk(row.key).has_value()) << row.key;
        if (c.keptKey != nullptr)
        {
            bool kept = false;
            for (auto* e : xml->getChildWithTagNameIterator("VALUE"))
                kept = kept || e->getStringAttribute("name") == c.keptKey;
            EXPECT_TRUE(kept);
        }
    }
}

TEST_F(OptionsFileTest, WithoutAFileObjectReadingAndWritingDoNothing)
{
    // createOptionsFile is left out, so the store has options but nothing to read them from or
    // write them to.
    QMOptionsStore store(20);
    auto fw = store.createFrameworkOptions(false);
    // Half is neither default nor a usual saved value, so a read that touched the option would
    // show.
    fw.darkMode->setValue(0.5f);
    store.readAllOptions();
    store.writeAllOptions();
    store.saveOption(*fw.darkMode);
    store.reloadOptionsFile();
    EXPECT_EQ(fw.darkMode->getValue(), 0.5f);
    // Created without the effect row, so the pointer for that option is null and callers have to
    // check it.
    EXPECT_EQ(fw.trueDUZORBypass, nullptr);
    EXPECT_FALSE(optionsFile().exists());
}

TEST_F(OptionsFileTest, DeepHugeAndJunkFilesAreSetAsideAndTheSettingsTheyHoldWithinBoundsAreKept)
{
    const auto repeated = [](const std::string& piece, std::size_t times)
    {
        std::string s;
        s.reserve(piece.size() * times);
        for (std::size_t i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    // The settings lie at the front and the root is left open, so each case decides what follows
    // and whether the root is ever closed.
    const std::string settings = "<PROPERTIES><VALUE name=\"DarkMode\" val=\"0.0\"/>"
                                 "<VALUE name=\"DefaultWidth\" val=\"1100.0\"/>";
    struct Case
    {
        const char* name;
        std::string text;
        bool settingsKept;
    };
    // The first case buries junk behind the settings, which are kept. The second puts the settings
    // beneath 200,000 nested roots, where they are given up and defaults apply. The huge one is
    // well-formed XML, so its size alone has to get it set aside: 1,300,000 entries of 31 to 37
    // bytes make about 47 million bytes.
    const Case cases[] = {
        {"nested 200,000 deep", settings + repeated("<VALUE name=\"x\"><a>", 200'000), true},
        {"the root nested 200,000 deep", repeated("<PROPERTIES>", 200'000) + settings, false},
        {"huge",
         settings +
             []
             {
                 std::string s;
                 for (int i = 0; i < 1'300'000; ++i)
                     s += "<VALUE name=\"junk" + std::to_string(i) + "\" val=\"0.0\"/>";
                 return s + "</PROPERTIES>";
             }(),
         true},
        {"junk", "\x1f\x8b\x08 \xff\xfe<<<>>>&&&\"\"\"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The whole folder goes, including the damaged copy of the case before, because the name
        // of the copy and the number of files are checked exactly.
        optionsFile().getParentDirectory().deleteRecursively();
        ASSERT_TRUE(optionsFile().getParentDirectory().createDirectory());
        ASSERT_TRUE(optionsFile().replaceWithData(c.text.data(), c.text.size()));
        {
            QMOptionsStore store(20);
            startUp(store);
            EXPECT_TRUE(store.wasRepaired());
            EXPECT_EQ(store.findOption("DarkMode")->getValue(), c.settingsKept ? 0.0f : 1.0f);
            // Kept settings give 1100 for the width, and lost ones the default of 0;
            // EnableTooltips is in none of the files, so it is 1 either way.
            EXPECT_EQ(store.findOption("DefaultWidth")->getValue(), c.settingsKept ? 1100.0f : 0.0f);
            EXPECT_EQ(store.findOption("EnableTooltips")->getValue(), 1.0f);
            EXPECT_EQ(store.getOptionsFile()->getDamagedCopy(),
                      optionsFile().getSiblingFile("Rerazozed ZEZI.qmo.damaged"));
        }
        // The damaged file is kept whole; the options file now reads whole, and a second start finds
        // nothing to set aside.
        EXPECT_EQ(optionsFile().getSiblingFile("Rerazozed ZEZI.qmo.damaged").getSize(),
                  static_cast<juce::int64>(c.text.size()));
        EXPECT_NE(juce::parseXML(optionsFile()), nullptr);
        QMOptionsStore again(20);
        startUp(again);
        EXPECT_FALSE(again.wasRepaired());
        EXPECT_EQ(again.findOption("DarkMode")->getValue(), c.settingsKept ? 0.0f : 1.0f);
        // The options file and its one damaged copy. A third file would mean that the second start
        // had set something aside again.
        EXPECT_EQ(optionsFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 2);
    }
}

TEST_F(OptionsFileTest, AFileThatCannotBeReadOrSetAsideIsNeverWritten)
{
    // A folder where the file should be cannot be read or copied: the defaults apply and nothing is
    // written over it, not even when an option is saved.
    ASSERT_TRUE(optionsFile().createDirectory());
    ASSERT_TRUE(optionsFile().getChildFile("inside").replaceWithText("kept"));
    {
        // The scope ends before the final checks, so the attempt to save on destruction is covered
        // as well.
        QMOptionsStore store(20);
        startUp(store);
        EXPECT_TRUE(store.wasRepaired());
        EXPECT_EQ(store.findOption("DarkMode")->getValue(), 1.0f);
        store.findOption("DarkMode")->setValue(0.0f);
        store.saveOption(*store.findOption("DarkMode"));
        EXPECT_FALSE(store.getOptionsFile()->save());
    }
    EXPECT_TRUE(optionsFile().isDirectory());
    EXPECT_EQ(optionsFile().getChildFile("inside").loadFileAsString(), "kept");
}

TEST_F(OptionsFileTest, LoadingLeavesAWholeFileThatHoldsNothingNewUnwritten)
{
    // The user's two settings; the other options are missing, one holds -1 and one a text that is no
    // number: each reads as its default, which the instance fills in without writing the file.
    const juce::String text = R"(<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="DarkMode" val="0"/>
  <VALUE name="EnableTooltips" val="0.0"/>
  <VALUE name="DefaultWidth" val="-1"/>
  <VALUE name="EnableMTS" val="on"/>
</PROPERTIES>
)";
    writeFile(text);
    // Read back from the disk, so that the later comparison is between two reads made the same
    // way.
    const auto before = optionsFile().loadFileAsString();
    const auto written = optionsFile().getLastModificationTime();
    {
        QMOptionsStore store(20);
        startUp(store);
        // The file says "0" where the store itself writes "0.0"; the same number in another
        // spelling must not count as a change.
        EXPECT_EQ(store.findOption("DarkMode")->getValue(), 0.0f);
        // The missing option is present in memory, yet the file object must not consider itself
        // changed by it.
        EXPECT_TRUE(store.getOptionsFile()->containsKey("DefaultHeight"));
        EXPECT_FALSE(store.getOptionsFile()->needsToBeSaved());
        // Ten times the 20 ms delay, so a save that start-up had wrongly scheduled would have
        // happened by now.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        store.reloadOptionsFile();
    }
    EXPECT_EQ(optionsFile().loadFileAsString(), before);
    // The time is checked besides the text, because writing identical contents would leave the
    // text the same.
    EXPECT_EQ(optionsFile().getLastModificationTime(), written);

    // A change is written, with every option.
    {
        QMOptionsStore store(20);
        startUp(store);
        // One real change is enough for the whole set to be written, including the defaults that
        // were held back at loading.
        store.findOption("DefaultHeight")->setValue(700.0f);
        store.writeAllOptions();
        EXPECT_TRUE(pumpUntil([&] { return valueOnDisk("DefaultHeight").value_or("") == "700.0"; }));
    }
    for (const auto& row : optionTable)
        EXPECT_TRUE(valueOnDisk(row.key).has_value()) << row.key;
}

namespace
{
// Tells a file written in place or left alone from one replaced by renaming another over it, which
// brings a new inode. Follows links, and gives 0 when the file cannot be examined.
ino_t inodeOf(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}

// The permission bits without the file type, so the result compares directly with a chmod value
// such as 0444. Gives 0 when the file cannot be examined.
mode_t modeOf(const juce::File& file)
{
    struct stat info
    {
    };
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_mode & 07777 : 0;
}
} // namespace

// A change the disk has no room for still applies and stays to be saved with the next save; the user
// hears of it once for a run of such failures, and again for a run after a save that succeeded.
TEST_F(OptionsFileTest, AChangeThatCannotBeSavedAppliesStaysToBeSavedAndIsToldOncePerRun)
{
    QMOptionsStore store(20);
    startUp(store);
    // Puts a complete file on disk first, so that the failing saves below have something they must
    // leave intact.
    ASSERT_TRUE(store.getOptionsFile()->save());
    const auto before = optionsFile().loadFileAsString();
    juce::StringArray told;
    store.onNotSaved = [&told](const juce::String& message)
    {
        told.add(message);
    };
    // Sets and saves one option, as the interface would, and hands back the outcome of the save.
    const auto change = [&store](const char* key, float value)
    {
        auto* option = store.findOption(key);
        option->setValue(value);
        return store.saveOption(*option);
    };

    {
        // The disk counts as full for as long as this object lives; the end of the scope brings
        // the room back.
        const zezi::files::FullDisk full(optionsFile().getParentDirectory(), 0);
        const auto saved = change("DarkMode", 0.0f);
        EXPECT_TRUE(saved.failed());
        EXPECT_EQ(saved.getErrorMessage(), "No space left on device");
        EXPECT_TRUE(change("EnableTooltips", 0.0f).failed());
        EXPECT_TRUE(change("DefaultWidth", 900.0f).failed());
        // Confirms that the failures came from refused writes and not from some earlier check.
        EXPECT_GT(zezi::files::FullDisk::writesRefused(), 0);
    }
    EXPECT_EQ(optionsFile().loadFileAsString(), before);
    // Just the options file itself: a temporary file left from a failed save would make it 2.
    EXPECT_EQ(optionsFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1)
        << "something half-written was left";
    // Three saves failed in a row, and the user was told once, about the first.
    ASSERT_EQ(told.size(), 1) << told.joinIntoString("\n");
    EXPECT_TRUE(told[0].startsWith("'Use Dark Skin' could not be saved to the options file '" +
                                   optionsFile().getFullPathName() + "': No space left on device."))
        << told[0];
    EXPECT_EQ(store.findOption("DarkMode")->getValue(), 0.0f) << "the change does not apply";

    // With room again, the next save writes every change waiting.
    EXPECT_TRUE(change("DefaultHeight", 700.0f).wasOk());
    EXPECT_EQ(valueOnDisk("DarkMode").value_or(""), "0.0");
    EXPECT_EQ(valueOnDisk("EnableTooltips").value_or(""), "0.0");
    EXPECT_EQ(valueOnDisk("DefaultWidth").value_or(""), "900.0");
    EXPECT_EQ(valueOnDisk("DefaultHeight").value_or(""), "700.0");

    // A new run is told again; "Save Size as Default" names what it saves.
    {
        const zezi::files::FullDisk full(optionsFile().getParentDirectory(), 0);
        EXPECT_TRUE(change("DefaultWidth", 1000.0f).failed());
        EXPECT_TRUE(change("DefaultHeight", 800.0f).failed());
    }
    // Two more failures add one message, making 2 in all.
    ASSERT_EQ(told.size(), 2) << told.joinIntoString("\n");
    // Width and height are hidden options, so the message speaks of the window size and not of an
    // option title.
    EXPECT_TRUE(told[1].startsWith("The default window size could not be saved")) << told[1];
}

// The user made the options file read-only (directly, or the file a link leads to): it stays as it is,
// whole or damaged, while a change holds for the session and is told once. The mode is what counts, so a
// process that may write anything (root) leaves it too.
TEST_F(OptionsFileTest, AReadOnlyFileIsLeftAsItIsAndAChangeHoldsForTheSession)
{
    const std::string whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                              "  <VALUE name=\"DarkMode\" val=\"1.0\"/>\n"
                              "  <VALUE name=\"EnableTooltips\" val=\"1.0\"/>\n</PROPERTIES>\n";
    // The damaged text drops the last 14 characters of the whole one, the closing root tag and its
    // line break, and adds an entry that breaks off in bytes that are not valid text.
    struct Case
    {
        const char* what;
        bool throughLink;
        std::string text;
    } cases[] = {
        {"a whole file", false, whole},
        {"through a link", true, whole},
        {"a damaged file", false, whole.substr(0, whole.size() - 14) + "  <VALUE name=\"Layout\">\x8b\x08"},
    };
    const auto folder = optionsFile().getParentDirectory();
    // Lies outside the options folder, so in the link case the folder holds the link alone and the
    // count at the end is 1 for each case.
    const auto kept = home.getChildFile("kept.qmo");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        folder.deleteRecursively();
        ASSERT_TRUE(folder.createDirectory());
        const auto target = c.throughLink ? kept : optionsFile();
        target.setReadOnly(false);
        ASSERT_TRUE(target.replaceWithData(c.text.data(), c.text.size()));
        // The link leads to this file, so its mode is set on the target and not on the link.
        ASSERT_EQ(::chmod(target.getFullPathName().toRawUTF8(), 0444), 0);
        if (c.throughLink)
        {
            ASSERT_EQ(
                ::symlink(kept.getFullPathName().toRawUTF8(), optionsFile().getFullPathName().toRawUTF8()),
                0);
        }
        // Taken before the store starts, so that a replacement at start-up, during a save or on
        // destruction is noticed.
        const auto inode = inodeOf(target);
        {
            QMOptionsStore store(20);
            startUp(store);
            juce::StringArray told;
            store.onNotSaved = [&told](const juce::String& message)
            {
                told.add(message);
            };
            auto* dark = store.findOption("DarkMode");
            dark->setValue(0.0f);
            const auto saved = store.saveOption(*dark);
            // The reason is the read-only mode itself, reported to the caller as well as in the
            // message.
            EXPECT_EQ(saved.getErrorMessage(), "the file is read-only");
            auto* tooltips = store.findOption("EnableTooltips");
            tooltips->setValue(0.0f);
            EXPECT_TRUE(store.saveOption(*tooltips).failed());
            EXPECT_EQ(told.size(), 1) << told.joinIntoString("\n");
            EXPECT_TRUE(told.joinIntoString("\n").contains("could not be saved to the options file '" +
                                                           optionsFile().getFullPathName() +
                                                           "': the file is read-only."))
                << told.joinIntoString("\n");

            // An editor opening reads the file again: the session's values hold.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
            // The disk still says 1.0, or nothing usable, for these options. Reloading and reading
            // must keep the unsaved zeros instead of taking the file's values back.
            store.reloadOptionsFile();
            store.readAllOptions();
            EXPECT_EQ(dark->getValue(), 0.0f);
            EXPECT_EQ(tooltips->getValue(), 0.0f);
        }
        juce::MemoryBlock after;
        ASSERT_TRUE(target.loadFileAsData(after));
        EXPECT_TRUE(after == juce::MemoryBlock(c.text.data(), c.text.size())) << "written over";
        // Equal bytes alone would not rule out a new file with the same contents.
        EXPECT_EQ(inodeOf(target), inode) << "replaced";
        EXPECT_EQ(modeOf(target), 0444u);
        struct stat info
        {
        };
        // Looks at the path itself: a save through the link must not leave a plain file in the
        // link's place.
        ASSERT_EQ(::lstat(optionsFile().getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ(S_ISLNK(info.st_mode), c.throughLink);
        // Holds for the damaged case too: a file the user has locked is not copied aside, even
        // though it needs repair.
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "a copy was set aside";
        ::chmod(target.getFullPathName().toRawUTF8(), 0644);
    }
    kept.deleteFile();
}
