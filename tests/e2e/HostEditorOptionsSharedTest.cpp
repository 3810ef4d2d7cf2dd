// The options that persist between all instances, changed in two instances of the real module side by
// side: B's editor stays open while A turns its tooltips off, then A's editor closes and B turns the dark
// skin off. The options file keeps both changes, and a third instance opens with both. An options file that
// is a link (into a folder of the user's settings) takes a change through the link, and one on a full disk
// is not written by an editor that changes nothing.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/FullDisk.h"
#include "support/ImageRegions.h"

#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(HostEditorOptionsShared, AChangeIsWrittenThroughALinkedOptionsFile)
{
    const auto dotfiles = tempFile("dotfiles");
    dotfiles.deleteRecursively();
    ASSERT_TRUE(dotfiles.createDirectory());
    const auto target = dotfiles.getChildFile("zezi.qmo");
    optionsFile().deleteFile();
    writeOptions("1", "1");
    ASSERT_TRUE(optionsFile().moveFileTo(target));
    const auto link = optionsFile().getFullPathName();
    ASSERT_EQ(::symlink(target.getFullPathName().toRawUTF8(), link.toRawUTF8()), 0);
    {
        zezi::host::PluginHost plugin(vst3Module());
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        ASSERT_NE(settledTree(), nullptr);
        clickOptionRow(window, tooltipsRowCentre);
        ASSERT_FALSE(HasFatalFailure());
    }
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(link.toRawUTF8(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    const juce::PropertiesFile linked(target, o);
    EXPECT_EQ(linked.getValue("EnableTooltips"), "0.0") << "the change did not reach the linked file";
    EXPECT_EQ(linked.getValue("DarkMode"), "1");
    EXPECT_EQ(dotfiles.getNumberOfChildFiles(juce::File::findFiles, "*"), 1) << "a temporary file was left";
    EXPECT_EQ(optionsFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
    optionsFile().deleteFile();
    dotfiles.deleteRecursively();
}

TEST_F(HostEditorOptionsShared, AnEditorThatChangesNothingLeavesTheOptionsFileUnwrittenOnAFullDisk)
{
    optionsFile().deleteFile();
    writeOptions("1", "0");
    juce::MemoryBlock before;
    ASSERT_TRUE(optionsFile().loadFileAsData(before));
    {
        const zezi::files::FullDisk full(optionsFile().getParentDirectory(), 0);
        {
            zezi::host::PluginHost plugin(vst3Module());
            for (int opening = 0; opening < 2; ++opening)
            {
                EditorWindow window(plugin.instance());
                ASSERT_NE(window.getEditor(), nullptr);
                ASSERT_NE(settledTree(), nullptr);
            }
        }
        EXPECT_EQ(zezi::files::FullDisk::bytesOffered(), 0) << "the options file was written";
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(optionsFile().loadFileAsData(after));
    EXPECT_TRUE(after == before) << after.getSize() << " bytes left of " << before.getSize();
}
} // namespace zezi::e2e
