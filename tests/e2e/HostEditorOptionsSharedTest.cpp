// The options that persist between all instances, changed in two instances of the real module side by
// side: B's editor stays open while A turns its tooltips off, then A's editor closes and B turns the dark
// skin off. The options file keeps both changes, and a third instance opens with both.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/ImageRegions.h"

namespace zezi::e2e
{
namespace
{
// The options panel's rows as the popup shows them below its border: "Use Dark Skin" and "Enable
// Tooltips", the first two of the shared options.
constexpr int popupBorder = 2, darkSkinRowCentre = 152, tooltipsRowCentre = 180;

juce::StringPairArray optionsOnDisk()
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile file(optionsFile(), o);
    return file.getAllProperties();
}

void writeOptions(const juce::String& darkMode, const juce::String& tooltips)
{
    writeOption("DarkMode", darkMode);
    writeOption("EnableTooltips", tooltips);
}

class HostEditorOptionsShared : public HostEditor
{
protected:
    void TearDown() override
    {
        writeOptions("1", "0");
        HostEditor::TearDown();
    }

    // Opens the options popup from the preset bar and clicks the row centred at this height.
    void clickOptionRow(const EditorWindow& window, int rowCentre)
    {
        const auto popup = openOptionsPopup(window);
        ASSERT_TRUE(popup) << "no options popup opened";
        MessagePump::runFor(300);
        ASSERT_TRUE(clickInWindow(popup->handle, popup->bounds.getWidth() / 2, popupBorder + rowCentre));
        parkPointer();
        MessagePump::runFor(300);
        // The popup stays open for more choices; a click on the editor's logo closes it.
        ASSERT_TRUE(closePopupByTheLogo(window)) << "the options popup stayed open";
    }
};
} // namespace

TEST_F(HostEditorOptionsShared, EachInstancesChangeSurvivesTheOthers)
{
    writeOptions("1", "1");
    zezi::host::PluginHost first(vst3Module());
    zezi::host::PluginHost second(vst3Module());
    {
        EditorWindow secondWindow(second.instance());
        ASSERT_NE(secondWindow.getEditor(), nullptr);
        ASSERT_NE(settledTree(), nullptr);
        // Over the second one while it is open.
        auto firstWindow = std::make_unique<EditorWindow>(first.instance());
        ASSERT_NE(firstWindow->getEditor(), nullptr);
        // The tree file already holds the second editor's tree: the first one's window settles first.
        MessagePump::runFor(1500);
        clickOptionRow(*firstWindow, tooltipsRowCentre);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(optionsOnDisk()["EnableTooltips"].getDoubleValue(), 0.0);
        EXPECT_EQ(optionsOnDisk()["DarkMode"].getDoubleValue(), 1.0);

        // Closed, it uncovers the second, which still takes clicks.
        firstWindow.reset();
        MessagePump::runFor(1000);
        clickOptionRow(secondWindow, darkSkinRowCentre);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(optionsOnDisk()["DarkMode"].getDoubleValue(), 0.0);
        EXPECT_EQ(optionsOnDisk()["EnableTooltips"].getDoubleValue(), 0.0)
            << "the first instance's change is lost";
    }

    // A third instance opens in the light skin, and its saves keep both.
    {
        zezi::host::PluginHost third(vst3Module());
        EditorWindow window(third.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        ASSERT_NE(settledTree(), nullptr);
        const auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        // The background between the Osc 1 and Mix panels: the light skin's grey shade, not black.
        EXPECT_NEAR(probes::average(image, {492, 120, 12, 40}).getRed(), 0x9a, 12);
    }
    EXPECT_EQ(optionsOnDisk()["DarkMode"].getDoubleValue(), 0.0);
    EXPECT_EQ(optionsOnDisk()["EnableTooltips"].getDoubleValue(), 0.0);
}
} // namespace zezi::e2e
