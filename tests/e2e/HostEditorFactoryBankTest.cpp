// The factory bank as a musician meets it in the editor, in both skins: with the bank installed, the preset
// bar's next button steps from one factory patch to the next, and the browser lists the patches with their
// artist, bank, type and character, and shows a selected patch's description.
#include "HostEditorFixture.h"
#include "PointerClick.h"
#include "support/Gallery.h"

namespace zezi::e2e
{
namespace
{
class HostEditorFactoryBank : public HostEditor
{
protected:
    static juce::File installedRoot()
    {
        return juce::File(juce::SystemStats::getEnvironmentVariable("XDG_DATA_HOME", {}))
            .getChildFile("Rerazozed");
    }

    static juce::StringArray bankNames()
    {
        juce::StringArray names;
        for (const auto& f : juce::File(ZEZI_BANK_DIR)
                                 .getChildFile("ZEZI/Presets")
                                 .findChildFiles(juce::File::findFiles, true, "*.qmp"))
            names.add(f.getFileNameWithoutExtension());
        return names;
    }

    // The type a bank patch carries in its "meta" element.
    static juce::String typeOf(const juce::String& name)
    {
        for (const auto& f : juce::File(ZEZI_BANK_DIR)
                                 .getChildFile("ZEZI/Presets")
                                 .findChildFiles(juce::File::findFiles, true, name + ".qmp"))
            if (const auto preset = juce::parseXML(f); preset != nullptr && preset->getChildByName("meta"))
                return preset->getChildByName("meta")->getStringAttribute("tag");
        return {};
    }
};
} // namespace

TEST_F(HostEditorFactoryBank, ThePresetBarStepsThroughTheBankAndTheBrowserShowsItsDescriptions)
{
    for (const char* family : {"ZEZI", "DUZOR", "Modulators"})
        ASSERT_TRUE(juce::File(ZEZI_BANK_DIR)
                        .getChildFile(family)
                        .copyDirectoryTo(installedRoot().getChildFile(family)));
    const auto names = bankNames();
    ASSERT_GE(names.size(), 64);

    for (const auto* skin : {"1", "0"})
    {
        SCOPED_TRACE(skin);
        writeDarkMode(skin);
        zezi::host::PluginHost plugin(vst3Module());
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        auto tree = settledTree();
        ASSERT_NE(tree, nullptr);

        // Two steps forward: two different factory patches, each named on the bar.
        juce::StringArray stepped;
        for (int step = 0; step < 2; ++step)
        {
            const auto* next = findNamed(*tree, "Next Preset");
            ASSERT_NE(next, nullptr);
            const auto b = boundsOf(*next);
            ASSERT_TRUE(clickInWindow(window.nativeHandle(), b.getCentreX(), b.getCentreY()));
            parkPointer();
            MessagePump::runFor(300);
            tree = settledTree();
            ASSERT_NE(tree, nullptr);
            const auto name = plugin.saveState()->getStringAttribute("presetName");
            EXPECT_TRUE(names.contains(name)) << "the bar stepped to \"" << name << "\"";
            EXPECT_TRUE(textsOf(*tree).contains(name)) << "the bar shows \"" << name << "\"";
            stepped.add(name);
        }
        EXPECT_NE(stepped[0], stepped[1]);

        // The browser: every row carries the bank's artist and bank, and a patch's type shows as its tag.
        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
        MessagePump::runFor(300);
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        const auto texts = textsOf(*tree);
        EXPECT_TRUE(texts.contains("Rerazozed"));
        EXPECT_TRUE(texts.contains("Factory"));
        EXPECT_TRUE(texts.contains(typeOf(stepped[0])))
            << stepped[0] << " shows no \"" << typeOf(stepped[0]) << "\"";
        EXPECT_TRUE(texts.contains(names[0]) || texts.contains(stepped[0]));
        // A row clicked shows its description in the pane.
        ASSERT_TRUE(clickText(window, *tree, "Rerazozed"));
        MessagePump::runFor(300);
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        const auto withDescription = textsOf(*tree);
        bool described = false;
        for (const auto& t : withDescription)
            described = described || t.length() > 40;
        EXPECT_TRUE(described) << withDescription.joinIntoString(" | ");
        const auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        writeGalleryImage(
            juce::String("preset_browser_bank_") + (juce::String(skin) == "1" ? "dark" : "light"), image);
    }
    writeDarkMode("1");
    installedRoot().deleteRecursively();
}
} // namespace zezi::e2e
