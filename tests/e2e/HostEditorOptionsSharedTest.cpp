// The options that persist between all instances, changed in two instances of the real module side by
// side: B's editor stays open while A turns its tooltips off, then A's editor closes and B turns the dark
// skin off. The options file keeps both changes, and a third instance opens with both. An options file that
// is a link (into a folder of the user's settings) takes a change through the link, and one on a full disk
// is not written by an editor that changes nothing. A change the file cannot take (a full disk, a file made
// read-only) applies, and an alert says once why it was not saved. The file lies below $XDG_CONFIG_HOME,
// or where an earlier version left it in ~/.config.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/FullDisk.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

#include <cstdlib>
#include <optional>
#include <string>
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
        ::chmod(optionsFile().getFullPathName().toRawUTF8(), 0644);
        if (configHome)
            setenv("XDG_CONFIG_HOME", configHome->c_str(), 1);
        writeOptions("1", "0");
        HostEditor::TearDown();
    }

    // Points $XDG_CONFIG_HOME elsewhere until the test ends.
    void setConfigHome(const juce::File& folder)
    {
        if (!configHome)
            configHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {}).toStdString();
        setenv("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    // The light skin's grey between the Osc 1 and Mix panels, or the dark skin's black.
    static bool showsLightSkin(const EditorWindow& window)
    {
        const auto image = captureWindow(window.nativeHandle());
        return image.isValid() && std::abs(probes::average(image, {492, 120, 12, 40}).getRed() - 0x9a) <= 12;
    }

    std::optional<std::string> configHome;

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

TEST_F(HostEditorOptionsShared, AChangeTheFileCannotTakeAppliesAndTheAlertSaysOnceWhy)
{
    struct Case
    {
        const char* what;
        bool fullDisk;
        const char* reason;
    } cases[] = {{"full disk", true, "No space left on device"},
                 {"read-only", false, "the file is read-only"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::chmod(optionsFile().getFullPathName().toRawUTF8(), 0644);
        optionsFile().deleteFile();
        writeOptions("1", "1");
        juce::MemoryBlock before;
        ASSERT_TRUE(optionsFile().loadFileAsData(before));
        std::optional<zezi::files::FullDisk> full;
        if (c.fullDisk)
            full.emplace(optionsFile().getParentDirectory(), 0);
        else
        {
            ASSERT_EQ(::chmod(optionsFile().getFullPathName().toRawUTF8(), 0444), 0);
        }
        {
            zezi::host::PluginHost plugin(vst3Module());
            EditorWindow window(plugin.instance());
            ASSERT_NE(window.getEditor(), nullptr);
            ASSERT_NE(settledTree(), nullptr);

            // Tooltips off: the alert names the option and the reason, over the editor.
            const auto popup = openOptionsPopup(window);
            ASSERT_TRUE(popup) << "no options popup opened";
            MessagePump::runFor(300);
            ASSERT_TRUE(
                clickInWindow(popup->handle, popup->bounds.getWidth() / 2, popupBorder + tooltipsRowCentre));
            parkPointer();
            std::optional<DesktopWindow> alert;
            for (int waited = 0; waited < 3000 && !alert; waited += 100)
            {
                MessagePump::runFor(100);
                alert = findShownDesktopWindow("Option Not Saved");
            }
            EXPECT_TRUE(alert.has_value()) << "the change was not saved, and nothing said so";
            if (alert)
            {
                const auto tree =
                    treeWhere([](const juce::XmlElement& t)
                              { return t.getStringAttribute("alerts").contains("Option Not Saved"); });
                const auto alerts = tree != nullptr ? tree->getStringAttribute("alerts") : juce::String();
                EXPECT_TRUE(alerts.contains("'Enable Tooltips' could not be saved to the options file"))
                    << alerts;
                EXPECT_TRUE(alerts.contains(c.reason)) << alerts;
                const auto editorOnScreen = screenBoundsOf(window.nativeHandle());
                ASSERT_TRUE(editorOnScreen.has_value());
                EXPECT_TRUE(editorOnScreen->contains(alert->bounds.getCentre()))
                    << "the alert stands elsewhere";
                MessagePump::runFor(300);
                writeGalleryImage(juce::String("option_not_saved_") +
                                      (c.fullDisk ? "full_disk" : "read_only"),
                                  captureWindow(alert->handle));
                ASSERT_TRUE(pressKeysIn(alert->handle, {"Return"}));
                for (int waited = 0; waited < 3000 && findShownDesktopWindow("Option Not Saved");
                     waited += 100)
                    MessagePump::runFor(100);
            }
            ASSERT_TRUE(closePopupByTheLogo(window)) << "the options popup stayed open";

            // The skin changes at once; the same failure again is not told again.
            const auto again = openOptionsPopup(window);
            ASSERT_TRUE(again) << "no options popup opened";
            MessagePump::runFor(300);
            ASSERT_TRUE(
                clickInWindow(again->handle, again->bounds.getWidth() / 2, popupBorder + darkSkinRowCentre));
            parkPointer();
            MessagePump::runFor(1500);
            EXPECT_FALSE(findShownDesktopWindow("Option Not Saved").has_value()) << "told again";
            ASSERT_TRUE(closePopupByTheLogo(window)) << "the options popup stayed open";
            MessagePump::runFor(500);
            EXPECT_TRUE(showsLightSkin(window)) << "the change does not apply";
        }
        // The instance has gone, and with it its last chance to save: the file is as it was.
        full.reset();
        juce::MemoryBlock after;
        ASSERT_TRUE(optionsFile().loadFileAsData(after));
        EXPECT_TRUE(after == before) << after.getSize() << " bytes instead of " << before.getSize();
        EXPECT_EQ(optionsFile().getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1);
    }
}

TEST_F(HostEditorOptionsShared, TheOptionsBelowXdgConfigHomeApplyAndOnesLeftInDotConfigAreStillFound)
{
    const auto elsewhere = tempFile("config-elsewhere");
    struct Case
    {
        const char* what;
        const char* inDotConfig; // the skin option in ~/.config's file
        const char* inElsewhere; // and in the file below $XDG_CONFIG_HOME; none: no folder there
        bool light;
    } cases[] = {
        {"light below XDG_CONFIG_HOME", "1", "0", true},
        {"dark below XDG_CONFIG_HOME", "0", "1", false},
        {"only in ~/.config", "0", nullptr, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        elsewhere.deleteRecursively();
        ASSERT_TRUE(elsewhere.createDirectory());
        writeOptions(c.inDotConfig, "0");
        if (c.inElsewhere != nullptr)
        {
            const auto file = elsewhere.getChildFile("Rerazozed/Rerazozed ZEZI.qmo");
            ASSERT_TRUE(file.getParentDirectory().createDirectory());
            ASSERT_TRUE(
                file.replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                     "  <VALUE name=\"DarkMode\" val=\"" +
                                     juce::String(c.inElsewhere) +
                                     "\"/>\n  <VALUE name=\"EnableTooltips\" val=\"0\"/>\n</PROPERTIES>\n"));
        }
        setConfigHome(elsewhere);
        {
            zezi::host::PluginHost plugin(vst3Module());
            EditorWindow window(plugin.instance());
            ASSERT_NE(window.getEditor(), nullptr);
            ASSERT_NE(settledTree(), nullptr);
            EXPECT_EQ(showsLightSkin(window), c.light);
        }
        // Nothing was made below $XDG_CONFIG_HOME while the folder in ~/.config served.
        if (c.inElsewhere == nullptr)
        {
            EXPECT_FALSE(elsewhere.getChildFile("Rerazozed").exists());
        }
        setenv("XDG_CONFIG_HOME", configHome->c_str(), 1);
    }
    elsewhere.deleteRecursively();
}
} // namespace zezi::e2e
