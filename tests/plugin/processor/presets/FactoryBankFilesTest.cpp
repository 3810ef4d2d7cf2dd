// The factory bank's files as the plug-in's own preset code reads and writes them: a patch loaded and saved
// again by the processor is the same document less its description, a row preset rebuilds exactly the row it
// holds, a modulator preset reads back into its kind unchanged, the installed bank fills the menus, and the
// browser finds each patch's type and character among the words it offers.
#include "plugin/processor/state/StateTestSupport.h"

#include "editor/QMPresetBrowserRows.h"
#include "effects/EffectRow.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/QMPluginPresetManager.h"
#include "processor/presets/QMEffectRowPresetManager.h"
#include "processor/presets/QMModulationPresetManager.h"
#include "processor/presets/QMPresetFolders.h"

#include <gtest/gtest.h>

#include <set>

using namespace statetest;

namespace
{
juce::File bank()
{
    return juce::File(ZEZI_TEST_DATA_DIR)
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile("plugin/resources/presets");
}

juce::Array<juce::File> filesBelow(const juce::String& folder, const juce::String& pattern)
{
    auto files = bank().getChildFile(folder).findChildFiles(juce::File::findFiles, true, pattern);
    files.sort();
    return files;
}

juce::String documentText(const juce::XmlElement& element)
{
    return element.toString(juce::XmlElement::TextFormat());
}

struct FactoryBankFiles : ::testing::Test
{
    StateTestProcessor processor;
    const juce::File scratch = juce::File::createTempFile(".xml");

    void SetUp() override { processor.setNonRealtime(true); } // each load completes at once
    void TearDown() override { scratch.deleteFile(); }
};
} // namespace

TEST_F(FactoryBankFiles, PatchesAreWhatThePresetWriterWrites)
{
    const auto patches = filesBelow("ZEZI/Presets", "*.qmp");
    ASSERT_GE(patches.size(), 64);
    for (const auto& file : patches)
    {
        auto preset = juce::parseXML(file);
        ASSERT_NE(preset, nullptr) << file.getFullPathName();
        ASSERT_NE(preset->getChildByName("meta"), nullptr) << file.getFileName();
        preset->deleteAllChildElementsWithTagName("meta");

        ASSERT_TRUE(processor.loadStateFile(file)) << file.getFileName();
        ASSERT_TRUE(processor.saveStateFile(scratch));
        EXPECT_EQ(scratch.loadFileAsString(), documentText(*preset))
            << file.getFileName() << " is not what the plug-in writes for it";
    }
}

// The browser's type and character cells offer fixed lists of words; a factory patch's words come from them
// (never their empty first entry), so that a musician can pick them back there.
TEST_F(FactoryBankFiles, PatchesCarryTheBrowsersTypeAndCharacterWords)
{
    const auto& types = QMPresetBrowserRowList::typeVocabulary();
    const auto& characters = QMPresetBrowserRowList::characterVocabulary();
    for (const auto& file : filesBelow("ZEZI/Presets", "*.qmp"))
    {
        const auto meta = QMPresetBrowserRowList::readMetadata(file);
        const auto& type = meta[2];
        const auto& character = meta[3];
        EXPECT_TRUE(types.contains(type) && type != types[0])
            << file.getFileName() << ": type \"" << type << "\"";
        EXPECT_TRUE(characters.contains(character) && character != characters[0])
            << file.getFileName() << ": character \"" << character << "\"";
    }
}

TEST_F(FactoryBankFiles, RowPresetsRebuildTheRowTheyHold)
{
    const auto rows = filesBelow("DUZOR/Presets", "*.qmp");
    ASSERT_GE(rows.size(), 8);
    for (const auto& file : rows)
    {
        const auto preset = juce::parseXML(file);
        ASSERT_NE(preset, nullptr) << file.getFullPathName();
        ASSERT_TRUE(processor.effectRow->loadPresetFile(file)) << file.getFileName();
        juce::XmlElement state("STATE");
        processor.effectRow->writeToXml(state);
        EXPECT_EQ(documentText(*state.getChildByName("effectRow_0")),
                  documentText(*preset->getChildByName("effectRow_0")))
            << file.getFileName();
    }
}

TEST_F(FactoryBankFiles, ModulatorPresetsReadBackIntoTheirKindUnchanged)
{
    const auto modulators = filesBelow("Modulators", "*.qmmp");
    ASSERT_GE(modulators.size(), 12);
    auto& row = *processor.modulationManager;
    for (const auto& file : modulators)
    {
        const auto type = file.getParentDirectory().getFileName();
        row.addModulator(ModulatorTypeTable::typeForId(type));
        auto* frame = row.getFrame(row.getNumFrames() - 1);
        auto* modulator = frame->getModulator();
        ASSERT_EQ(modulator->getTypeId(), type) << "the folder names the modulator's kind";
        ASSERT_TRUE(modulator->loadPresetFile(file)) << file.getFileName();
        ASSERT_TRUE(modulator->savePresetFile(scratch));
        EXPECT_EQ(scratch.loadFileAsString(), file.loadFileAsString()) << file.getFileName();
        row.removeModulator(frame);
    }
}

// Laid out below the installed data root as the installer's custom data puts it, the bank fills the patch
// menu's "Factory Presets" with a sub-menu per category, the row's menu and each modulator kind's menu.
TEST_F(FactoryBankFiles, InstalledTheBankFillsTheFactoryMenus)
{
    const auto root = QMPresetFolders::installedDataRoot();
    ASSERT_NE(root, juce::File());
    for (const char* family : {"ZEZI", "DUZOR", "Modulators"})
        ASSERT_TRUE(bank().getChildFile(family).copyDirectoryTo(root.getChildFile(family)));

    auto& patches = *processor.presetManager;
    patches.rescan();
    EXPECT_EQ(patches.numPresets, filesBelow("ZEZI/Presets", "*.qmp").size());
    juce::StringArray categories;
    const auto factoryMenu = patches.getFactoryPresetsMenu();
    for (juce::PopupMenu::MenuItemIterator it(factoryMenu); it.next();)
        if (it.getItem().subMenu != nullptr)
            categories.add(it.getItem().text);
    EXPECT_EQ(categories, (juce::StringArray{"Arp & Sequence", "Bass", "Keys", "Lead", "Pad", "Percussion",
                                             "Pluck", "Texture & FX"}));
    ASSERT_GT(patches.numPresets, 0);
    EXPECT_TRUE(patches.isFactoryPreset(patches.presetFiles[0]));

    auto& rows = processor.effectRow->getPresetManager();
    rows.rescan();
    EXPECT_EQ(rows.numPresets, filesBelow("DUZOR/Presets", "*.qmp").size());

    auto& modulation = *processor.modulationManager;
    for (const auto& folder :
         bank().getChildFile("Modulators").findChildFiles(juce::File::findDirectories, false))
    {
        modulation.addModulator(ModulatorTypeTable::typeForId(folder.getFileName()));
        auto* frame = modulation.getFrame(modulation.getNumFrames() - 1);
        auto& menu = frame->getModulator()->getPresetManager();
        menu.rescan();
        EXPECT_EQ(menu.numPresets, folder.findChildFiles(juce::File::findFiles, false, "*.qmmp").size())
            << folder.getFileName();
        modulation.removeModulator(frame);
    }
    root.deleteRecursively();
}

// Together the patches show what the instrument can do: every oscillator kind, mixer mode and filter type,
// most modulator kinds driving a cable, most effects, unison, oversampling, a factory tuning and MPE.
TEST_F(FactoryBankFiles, ThePatchesTogetherUseTheWholeInstrument)
{
    std::set<juce::String> oscillators, mixers, filters, cabled, effects;
    int unison = 0, oversampled = 0, tuned = 0, expressive = 0;
    for (const auto& file : filesBelow("ZEZI/Presets", "*.qmp"))
    {
        const auto p = juce::parseXML(file);
        ASSERT_NE(p, nullptr) << file.getFileName();
        oscillators.insert(p->getStringAttribute("Osc1Mode"));
        if (p->getBoolAttribute("O2Enable"))
        {
            oscillators.insert(p->getStringAttribute("Osc2Mode"));
            mixers.insert(p->getStringAttribute("MixMode"));
        }
        filters.insert(p->getStringAttribute("FiltMode"));
        unison += p->getStringAttribute("O1UniNum") != "Off" || p->getStringAttribute("O2UniNum") != "Off";
        oversampled += p->getStringAttribute("OnlineQuality") != "1x";
        tuned += p->getStringAttribute("tuningName") != "Default";
        const auto* modulation = p->getChildByName("modulation");
        const auto* mods = modulation->getChildByName("mods");
        bool pressure = false, slide = false;
        for (const auto* c : modulation->getChildByName("connections")->getChildIterator())
        {
            const int frame = c->getIntAttribute("modIndex");
            cabled.insert(mods->getChildElement(frame)->getStringAttribute("type"));
            // The MIDI input's pressure and timbre (slide) outputs, as the frame's sockets name them.
            const auto* socket = mods->getChildElement(frame)->getChildByName("outputs")->getChildElement(
                c->getIntAttribute("outIndex"));
            if (mods->getChildElement(frame)->getStringAttribute("type") == "midiin" && socket != nullptr)
            {
                pressure = pressure || socket->getIntAttribute("macroIndex") == 4;
                slide = slide || socket->getIntAttribute("macroIndex") == 5;
            }
        }
        expressive += pressure && slide;
        for (const auto* e : p->getChildByName("effectRow_0")->getChildByName("effects")->getChildIterator())
            if (!e->getBoolAttribute("disabled"))
                effects.insert(e->getStringAttribute("type"));
    }
    EXPECT_EQ(oscillators.size(), 26u);
    EXPECT_EQ(mixers.size(), 8u);
    EXPECT_EQ(filters.size(), 15u);
    EXPECT_GE(cabled.size(), 20u);
    EXPECT_GE(effects.size(), 36u);
    EXPECT_GE(unison, 1);
    EXPECT_GE(oversampled, 1);
    EXPECT_GE(tuned, 2);
    EXPECT_GE(expressive, 2);
}
