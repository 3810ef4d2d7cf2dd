/*
 * Runs the preset managers of the plugin, the effect row, single effects and modulators on real
 * files and checks what is written, loaded, refused or kept. The fixture owns a processor, clears
 * the preset folders around each test and swaps the file dialogs for fakes, whose queued files and
 * answers stand in for the user. A test therefore queues its answers first, calls the manager
 * next, and then reads back parameters, files and the recorded requests. Effects and modulators
 * are replaced by a small text-file target where only the manager's own behaviour counts.
 */
#include "plugin/processor/presets/PresetTestSupport.h"
#include "plugin/processor/state/StateTestSupport.h"

#include "processor/presets/QMEffectPresetManager.h"
#include "processor/presets/QMEffectRowPresetManager.h"
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "modulation/ModulationSlider.h"
#include "processor/presets/QMModulationPresetManager.h"
#include "processor/presets/QMPresetTarget.h"

#include <gtest/gtest.h>

using namespace presettest;
using namespace statetest;

namespace
{
struct PluginPresets : ::testing::Test
{
    // Declared before presets, which is bound to the processor's manager: members are initialised
    // in this order, so swapping them would read a processor that does not exist yet.
    StateTestProcessor processor;
    QMPluginPresetManager& presets = *processor.presetManager;
    // Does not own the fake. SetUp hands ownership to the manager and keeps this pointer to queue
    // answers and read requests.
    FakePresetDialogs* dialogs = nullptr;

    void SetUp() override
    {
        clearPresetFolders();
        auto fake = std::make_unique<FakePresetDialogs>();
        dialogs = fake.get();
        presets.setDialogs(std::move(fake));
        processor.setNonRealtime(true); // each load completes before the next step
        presets.rescan();
    }

    void TearDown() override { clearPresetFolders(); }

    QMParameter& attack() { return *processor.findParameterByXmlKey("Attack"); }

    // Sets the sound, queues the file the chooser will hand back and runs Save As. The queueing
    // must come before the call, which takes its answer from there. The result is the file the
    // manager made current, extension included: "Warm Pad v1.2" comes back as "Warm Pad v1.2.qmp".
    juce::File saveAs(const juce::String& name, float attackValue)
    {
        attack().setValue(attackValue);
        dialogs->files.push_back(presets.userFolder.getChildFile(name));
        presets.savePresetAs();
        return presets.getCurrentFile();
    }
};

// A stand-in effect or modulator that keeps its preset files as plain text.
struct FakeTarget : QMPresetTarget
{
    juce::String type;
    // Starts locked so that an unlock shows as a change.
    bool locked = true;
    explicit FakeTarget(juce::String t) : type(std::move(t)) {}
    juce::String getTypeId() const override { return type; }
    juce::Result savePresetFile(const juce::File& f) override
    {
        // The type is the whole content, "<combFilter/>" for instance, and loading compares the
        // full text, so a file written by a target of another type is refused.
        return f.replaceWithText("<" + type + "/>") ? juce::Result::ok() : juce::Result::fail("not written");
    }
    bool loadPresetFile(const juce::File& f) override { return f.loadFileAsString() == "<" + type + "/>"; }
    void resetToDefaults() override {}
    void randomize() override {}
    void setAllLocked(bool l) override { locked = l; }
};

} // namespace

TEST_F(PluginPresets, EveryFamilyHasItsFoldersExtensionAndIds)
{
    const auto config = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
    // The installed factory folders are looked for below XDG_DATA_HOME, so the test relies on that
    // variable being set in the environment.
    const auto data = juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}));
    EXPECT_EQ(presets.userFolder, config.getChildFile("Rerazozed/ZEZI/Presets"));
    EXPECT_EQ(presets.factoryFolder, juce::File("/usr/share/Rerazozed/ZEZI/Presets"));
    EXPECT_EQ(presets.installedFactoryFolder, data.getChildFile("Rerazozed/ZEZI/Presets"));
    EXPECT_TRUE(presets.userFolder.isDirectory());
    EXPECT_EQ(presets.extension, ".qmp");
    EXPECT_EQ(presets.menuIdOffset, 0);

    FakeTarget comb("combFilter"), lfo("metamod");
    QMEffectPresetManager effect(comb);
    QMModulationPresetManager modulator(lfo);
    QMEffectRowPresetManager row(*processor.effectRow);
    // The folders are compared after a scan of each manager, not straight after construction.
    effect.rescan();
    modulator.rescan();
    row.rescan();
    EXPECT_EQ(effect.userFolder, config.getChildFile("Rerazozed/Effects/combFilter"));
    EXPECT_EQ(effect.installedFactoryFolder, data.getChildFile("Rerazozed/Effects/combFilter"));
    EXPECT_EQ(effect.typeName, "combFilter");
    EXPECT_EQ(modulator.userFolder, config.getChildFile("Rerazozed/Modulators/metamod"));
    EXPECT_EQ(row.userFolder, config.getChildFile("Rerazozed/DUZOR/Presets"));
    EXPECT_EQ(effect.extension, ".qmep");
    EXPECT_EQ(modulator.extension, ".qmmp");
    EXPECT_EQ(row.extension, ".qmp");
    // The offset keeps the menu ids of the families apart: ids run from the offset plus 1, so the
    // plugin's first preset has id 1 and the first of an effect, modulator or row has 201. The
    // casts give the three types one pointer type to loop over.
    for (const auto* m : {static_cast<QMPresetManager*>(&effect), static_cast<QMPresetManager*>(&modulator),
                          static_cast<QMPresetManager*>(&row)})
        EXPECT_EQ(m->menuIdOffset, 200);
}

TEST_F(PluginPresets, SaveWritesTheNameAndLoadShowsTheNameStoredInside)
{
    // A window size is set so that its absence from the file below means something: the size
    // belongs to the processor's state but must not travel with a preset.
    processor.storedWindowWidth = 900;
    processor.storedWindowHeight = 600;
    // A full stop in the name is part of it.
    const auto file = saveAs("Warm Pad v1.2", 0.3f);
    ASSERT_EQ(file, presets.userFolder.getChildFile("Warm Pad v1.2.qmp"));
    const auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("presetName"), "Warm Pad v1.2");
    EXPECT_EQ(xml->getChildByName("meta"), nullptr) << "a new preset has no descriptions yet";
    EXPECT_FALSE(xml->hasAttribute("pluginWindowWidth"));

    // Renaming the file on disk makes its name differ from the one stored inside, which shows
    // which of the two is displayed after loading.
    const auto renamed = presets.userFolder.getChildFile("Renamed.qmp");
    ASSERT_TRUE(file.moveFileTo(renamed));
    // Both values move away from those at the time of saving. The load must bring Attack back to
    // 0.3 and leave the width at 500.
    attack().setValue(0.9f);
    processor.storedWindowWidth = 500;
    presets.rescan();
    presets.loadPresetFile(renamed);
    EXPECT_EQ(presets.getCurrentName(), "Warm Pad v1.2");
    EXPECT_EQ(attack().getValue(), 0.3f);
    EXPECT_EQ(processor.storedWindowWidth, 500);
    EXPECT_EQ(presets.getCurrentFile(), renamed);
}

TEST_F(PluginPresets, StepsLoadThePatchesInMenuOrder)
{
    // Saved in reverse order, so that the order of the steps cannot come from the order of saving.
    saveAs("B", 0.2f);
    saveAs("A", 0.1f);
    // C is the text of A with its stored name changed. The quotes are part of the search, so only
    // a whole value "A" is replaced, not each letter A in the file. It keeps A's Attack of 0.1.
    writeText(presets.installedFactoryFolder.getChildFile("Factory/C.qmp"),
              juce::parseXML(presets.userFolder.getChildFile("A.qmp"))->toString().replace("\"A\"", "\"C\""));
    presets.rescan();
    presets.resetToDefaultPreset();

    juce::StringArray names;
    // The factory folder is listed first, so the list is C, A, B with indices 0, 1, 2. From index
    // 0 the four steps reach 1, 2, 0 and 1: A, B, the wrap to C, and A again.
    for (int i = 0; i < 4; ++i)
    {
        presets.loadNextPreset();
        names.add(presets.getCurrentName());
    }
    EXPECT_EQ(names.joinIntoString(","), "A,B,C,A") << "index 0 is the factory's C; steps go to 1 first";
    EXPECT_EQ(attack().getValue(), 0.1f);
}

TEST_F(PluginPresets, AWronglyRootedPresetLoadsNothingAndCannotBeOverwrittenBySave)
{
    attack().setValue(0.4f);
    presets.setCurrentName("Mine");
    const auto before = valueBits(processor);
    // Two ways to be no plugin preset: well-formed XML with the row family's root, and a plugin
    // root whose tag is never closed. Both carry Attack 0.9, which would show in the values if any
    // part were applied.
    const auto rowPreset = writeText(presets.userFolder.getChildFile("Row.qmp"),
                                     "<KELDOSETTINGS Attack=\"0.9\"><effectRow_0/></KELDOSETTINGS>");
    const auto broken =
        writeText(presets.userFolder.getChildFile("Broken.qmp"), "<ZARNSETTINGS Attack=\"0.9\"");

    for (const auto& file : {rowPreset, broken})
    {
        SCOPED_TRACE(file.getFileName());
        // Taken right before the load, so that the comparison below tells whether this file alone
        // started a second loading stage.
        const int stages = processor.secondStages.load();
        presets.loadPresetFile(file);
        EXPECT_EQ(presets.getCurrentName(), "Error Loading Preset");
        EXPECT_EQ(valueBits(processor), before);
        EXPECT_EQ(processor.secondStages.load(), stages) << "no pending mark, no freeze";
        EXPECT_FALSE(presets.stateLoadPending.load());
        EXPECT_EQ(presets.getCurrentFile(), juce::File());
    }
    // The failed loads left no current file, so Save has no target and opens the chooser. That is
    // what keeps the row preset from being replaced by a plugin preset.
    presets.saveCurrentPreset();
    EXPECT_EQ(dialogs->choosers.size(), 1u);
    EXPECT_TRUE(rowPreset.loadFileAsString().startsWith("<KELDOSETTINGS"));
}

TEST_F(PluginPresets, AHostRestoreForgetsThePresetFileUnlessItCarriesItsName)
{
    // This save opens the first chooser, which is why the count at the end of the test is 2 and
    // not 1.
    const auto file = saveAs("Lead", 0.6f);
    // Taken right after the save, so it carries the name "Lead". The first restore therefore
    // matches the current preset, and only the changed name in the second one drops the file.
    auto host = xmlOf(processor);

    restore(processor, *host);
    EXPECT_EQ(presets.getCurrentFile(), file) << "same name: still that preset";

    host->setAttribute("presetName", "Another Song's Patch");
    restore(processor, *host);
    EXPECT_EQ(presets.getCurrentName(), "Another Song's Patch");
    EXPECT_EQ(presets.getCurrentFile(), juce::File());
    presets.saveCurrentPreset();
    EXPECT_EQ(dialogs->choosers.size(), 2u) << "Save asks for a name instead of overwriting Lead";
    EXPECT_EQ(juce::parseXML(file)->getStringAttribute("presetName"), "Lead");
}

// What the user wrote about a preset in the browser outlives saving a new sound over it, by "Save" and by
// "Save As" onto its name; the sound is the new one.
TEST_F(PluginPresets, SavingOverAPresetKeepsItsDescriptionsAndWritesTheNewSound)
{
    // The description holds escaped quotes, so a save that copied the text without escaping it
    // again would not compare equal.
    const juce::String metaText = "<META artist=\"Ann\" bank=\"Mine\" tag=\"Pad\" character=\"Dark\" "
                                  "description=\"A &quot;soft&quot; pad\"/>";
    for (const bool byName : {false, true})
    {
        SCOPED_TRACE(byName ? "Save As onto its name" : "Save");
        const auto file = saveAs("Described", 0.5f);
        auto xml = juce::parseXML(file);
        // The parent element takes ownership of the child, hence the release().
        xml->addChildElement(juce::parseXML(metaText).release());
        ASSERT_TRUE(xml->writeTo(file));
        // Loaded again because the descriptions were added to the file behind the manager's back.
        presets.loadPresetFile(file);
        ASSERT_EQ(presets.getCurrentName(), "Described");

        attack().setValue(0.25f);
        const auto choosers = dialogs->choosers.size();
        if (byName)
        {
            // Save As onto an existing preset asks first; this is the confirmation, queued before
            // the call that uses it.
            dialogs->answers.push_back(true);
            saveAs("Described", 0.25f);
            EXPECT_EQ(dialogs->questions.back().title, "Replace Preset?");
        }
        else
        {
            presets.saveCurrentPreset();
            EXPECT_EQ(dialogs->choosers.size(), choosers) << "a user preset is saved without a question";
        }
        // Moved off 0.25 so that the check after the load can only pass with the value from the
        // file.
        attack().setValue(0.9f);
        presets.loadPresetFile(file);
        EXPECT_EQ(attack().getValue(), 0.25f);
        const auto saved = juce::parseXML(file);
        ASSERT_NE(saved, nullptr);
        // Counted rather than just looked up, since a save that added the descriptions to ones
        // already there would leave two. The tag is compared without regard to case, and passing
        // false makes the order of the attributes count too.
        int metas = 0;
        for (const auto* child : saved->getChildIterator())
            if (child->getTagName().equalsIgnoreCase("meta"))
            {
                ++metas;
                EXPECT_TRUE(child->isEquivalentTo(juce::parseXML(metaText).get(), false));
            }
        EXPECT_EQ(metas, 1);
        // Removed so that the second round's first save meets no existing file, which would raise
        // a replace question with no answer queued for it.
        file.deleteFile();
    }
}

TEST_F(PluginPresets, TheRowFamilyReadsOnlyRowPresetsAndTheEffectFamiliesKeepToTheirKind)
{
    auto& effects = *processor.effectRow;
    effects.clearRow();
    // A row with exactly one effect: the frame count shows whether a load rebuilt the row, and the
    // first slider's parameter shows what reset and randomise do.
    effects.addEffectOfType(EffectTypeTable::basicFilter);
    auto* cutoff = effects.getFrame(0)->getEffect()->getSliders().front()->getParameter();
    QMEffectRowPresetManager row(*processor.effectRow);
    row.rescan();

    // The root of a plugin preset, in the row's folder and with the row's extension. The two
    // families share ".qmp", so only the root element tells their files apart.
    const auto wrong = writeText(row.userFolder.getChildFile("Patch.qmp"), "<ZARNSETTINGS/>");
    row.setCurrentName("Row Name");
    row.loadPresetFile(wrong);
    EXPECT_EQ(effects.getNumFrames(), 1);
    EXPECT_EQ(row.getCurrentName(), "Row Name") << "another root changes nothing, the name included";
    cutoff->setValue(0.3f);
    row.resetToDefaults();
    EXPECT_EQ(cutoff->getValue(), cutoff->getDefaultValue());
    row.randomize();
    EXPECT_NE(cutoff->getValue(), cutoff->getDefaultValue()) << "randomised inside 0.25..0.75";

    // The root is in mixed case here and is accepted all the same. The row inside is empty, so a
    // successful load takes the frame count from 1 to 0. The cutoff belonged to the frame that
    // goes, so it is not read after this load.
    const auto good =
        writeText(row.userFolder.getChildFile("Row.qmp"), "<keldoSettings><effectRow_0/></keldoSettings>");
    row.loadPresetFile(good);
    EXPECT_EQ(effects.getNumFrames(), 0) << "the row is rebuilt from the file";
    EXPECT_EQ(row.getCurrentFile(), good);
    // The row family can load but not save: the call reports failure and must leave no file
    // behind.
    EXPECT_FALSE(row.saveFile(row.userFolder.getChildFile("Never.qmp")));
    EXPECT_FALSE(row.userFolder.getChildFile("Never.qmp").exists());

    // Two effect types with the same extension. What separates them is the folder named after the
    // type id, so the preset saved for one must not turn up in the other's list.
    FakeTarget comb("combFilter"), delay("delay");
    QMEffectPresetManager combPresets(comb), delayPresets(delay);
    auto fake = std::make_unique<FakePresetDialogs>();
    // The name typed has a full stop but not the family's extension, so ".any" stays and ".qmep"
    // is added after it.
    fake->files.push_back(juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("Rerazozed/Effects/combFilter/Metallic.any"));
    combPresets.setDialogs(std::move(fake));
    combPresets.rescan();
    combPresets.savePresetAs();
    // Scanned after the save, so that the count of 0 below is not merely a scan that came too
    // early.
    delayPresets.rescan();
    EXPECT_EQ(combPresets.numPresets, 1);
    EXPECT_EQ(combPresets.presetFiles[0].getFileName(), "Metallic.any.qmep") << "the whole typed name";
    EXPECT_EQ(delayPresets.numPresets, 0);
    // The call passes through the manager to the target, whose flag began as true.
    combPresets.unlockAllLocks();
    EXPECT_FALSE(comb.locked);
}
