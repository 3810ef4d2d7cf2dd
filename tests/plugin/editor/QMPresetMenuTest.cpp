/*
 * Drives the preset bar through its button handlers and menu results, over a user folder with
 * three preset files and dialogs that count instead of opening. The fixture writes the files,
 * swaps the dialogs in and marks the last load as long finished. The tests then call the handlers
 * directly and read the outcome from the preset manager's current file, current name and scan
 * count. A step is refused during a load and for 50 ms after it, so a test that steps twice has to
 * clear that state in between.
 */
#include "editor/QMPresetMenu.h"
#include "editor/ZeziAudioProcessorEditor.h"

#include "PresetFixture.h"
#include "support/MouseEvents.h"

#include <functional>

namespace
{
// Records the choosers instead of opening them.
class RecordingDialogs : public QMPresetDialogs
{
public:
    // The callback is dropped, so a chooser behaves like one the user leaves unanswered: nothing
    // is saved or loaded.
    void chooseFile(const juce::String&, const juce::File&, const juce::String&, bool forSaving,
                    std::function<void(const juce::File&)>) override
    {
        (forSaving ? saveChoosers : loadChoosers)++;
    }
    // Dropping the answer means that whatever waits for the user's consent does not run.
    void askOkCancel(const juce::String&, const juce::String&, std::function<void(bool)>) override
    {
        ++questions;
    }
    void showError(const juce::String&, const juce::String&) override {}
    int saveChoosers = 0, loadChoosers = 0, questions = 0;
};

// The presets are named A, B and C so that their order in the menu is also their order in the
// vector.
class QMPresetMenuBar : public PresetFolderFixture
{
protected:
    void SetUp() override
    {
        PresetFolderFixture::SetUp();
        files = {writeStatePreset("A.qmp"), writeStatePreset("B.qmp"), writeStatePreset("C.qmp")};
        auto recording = std::make_unique<RecordingDialogs>();
        // Taken before the move, which leaves the unique_ptr empty. The manager owns the object
        // from then on.
        dialogs = recording.get();
        manager->setDialogs(std::move(recording));
        editor = dynamic_cast<ZeziAudioProcessorEditor*>(processor->editorComponent.get());
        bar = editor->getPresetBar();
        // A press still runs its handler and raises the bar's popup counters, which the tests
        // read.
        bar->popupsEnabled = false;
        pluginManager().setStateLoadPending(false);
        pluginManager().lastLoadTimeMs = 0;
    }

    // Gives the tests the pending flag and the time of the last load, which decide whether a step
    // is allowed.
    QMPluginPresetManager& pluginManager() { return *dynamic_cast<QMPluginPresetManager*>(manager); }

    // Calls the listener straight away, so the reaction is complete on return without a mouse
    // event or a message loop.
    void press(juce::Button& b) { bar->buttonClicked(&b); }

    // The names the user presets' sub-menu shows, a sub-folder's as "Folder/Name".
    juce::StringArray userPresetItems() const
    {
        // Reads the menu as it was last built, so the caller has to open or rebuild it first.
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it(bar->getPresetMenu()); it.next();)
            if (it.getItem().text == "User Presets" && it.getItem().subMenu != nullptr)
                addItems(*it.getItem().subMenu, {}, items);
        return items;
    }

    // Goes down depth first and carries the folder path in the prefix: the item Warm in the
    // sub-menu Pads becomes "Pads/Warm". Separators are left out, and the menu's order is kept
    // because the tests compare it.
    static void addItems(const juce::PopupMenu& menu, const juce::String& prefix, juce::StringArray& items)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
                addItems(*item.subMenu, prefix + item.text + "/", items);
            else if (!item.isSeparator)
                items.add(prefix + item.text);
        }
    }

    // Makes the folders the menu lists look untouched for an hour, so that what changes next shows in
    // their times.
    void ageFolders() const
    {
        // File times can be coarse, so two changes in quick succession might carry the same one.
        // An hour's distance rules that out.
        const auto hourAgo = juce::Time::getCurrentTime() - juce::RelativeTime::hours(1.0);
        for (const auto& root :
             {manager->userFolder, manager->factoryFolder, manager->installedFactoryFolder})
        {
            // A factory folder need not exist where the tests run.
            if (!root.isDirectory())
                continue;
            root.setLastModificationTime(hourAgo);
            for (const auto& folder : root.findChildFiles(juce::File::findDirectories, true))
                folder.setLastModificationTime(hourAgo);
        }
    }

    // In menu order: files[n] is loaded by loadPresetByMenuId(n) and by the menu result n + 1.
    std::vector<juce::File> files;
    RecordingDialogs* dialogs = nullptr;
    ZeziAudioProcessorEditor* editor = nullptr;
    QMPresetMenu* bar = nullptr;
};

TEST_F(QMPresetMenuBar, LaysItsButtonsOutFromBothEnds)
{
    // The bar is 1052 - 364 = 688 wide. The name button takes what the others leave, 688 - 213 =
    // 475, so it runs from 99 to 574, one pixel short of the previous button at 688 - 113 = 575.
    EXPECT_EQ(bar->getBounds(), juce::Rectangle<int>(152, 9, 1052 - 364, 32));
    const int w = bar->getWidth();
    EXPECT_EQ(bar->getOptionsButton().getBounds(), juce::Rectangle<int>(0, 0, 32, 32));
    EXPECT_EQ(bar->getSaveButton().getBounds(), juce::Rectangle<int>(33, 0, 32, 32));
    EXPECT_EQ(bar->getLoadButton().getBounds(), juce::Rectangle<int>(66, 0, 32, 32));
    EXPECT_EQ(bar->getNameButton().getBounds(), juce::Rectangle<int>(99, 0, w - 213, 32));
    EXPECT_EQ(bar->getPreviousButton().getX(), w - 113);
    EXPECT_EQ(bar->getNextButton().getX(), w - 81);
    EXPECT_EQ(bar->getDiceButton().getX(), w - 48);
    EXPECT_EQ((int)bar->getOptionsButton().getProperties()["leftRounding"], 3);
    EXPECT_EQ((int)bar->getDiceButton().getProperties()["rightRounding"], 3);
    // Tiny and huge widths do not crash or go negative.
    for (const int width : {0, 1, 10, 10000})
    {
        bar->setSize(width, 32);
        EXPECT_GE(bar->getNameButton().getWidth(), 0);
    }
}

TEST_F(QMPresetMenuBar, StepsWrapAndWaitForAPendingLoad)
{
    // The restore's second stage runs later on the message thread; here the load is taken as finished long
    // ago.
    const auto settle = [this]
    {
        pluginManager().setStateLoadPending(false);
        pluginManager().lastLoadTimeMs = 0;
    };
    // Id 2 is the last of the three files, so the next step has to wrap to the first and the step
    // back to the last.
    manager->loadPresetByMenuId(2);
    ASSERT_EQ(manager->getCurrentFile(), files[2]);
    settle();
    press(bar->getNextButton());
    EXPECT_EQ(manager->getCurrentFile(), files[0]);
    settle();
    press(bar->getPreviousButton());
    EXPECT_EQ(manager->getCurrentFile(), files[2]);
    // A load under way, or one that ended less than 50 ms ago, blocks the step.
    pluginManager().setStateLoadPending(true);
    press(bar->getNextButton());
    EXPECT_EQ(manager->getCurrentFile(), files[2]);
    // Unlike settle, this leaves lastLoadTimeMs alone, so the press below still falls within the
    // 50 ms.
    pluginManager().setStateLoadPending(false);
    press(bar->getPreviousButton());
    EXPECT_EQ(manager->getCurrentFile(), files[2]);
}

TEST_F(QMPresetMenuBar, SaveAlwaysAsksForAFileAndLoadOpensAChooser)
{
    // With a preset loaded there is a file that could be overwritten, yet Save still has to bring
    // up a chooser.
    manager->loadPresetByMenuId(0);
    press(bar->getSaveButton());
    EXPECT_EQ(dialogs->saveChoosers, 1);
    press(bar->getLoadButton());
    EXPECT_EQ(dialogs->loadChoosers, 1);
}

TEST_F(QMPresetMenuBar, TheMenuHoldsTheFixedItemsAndTwoPresetSubMenus)
{
    bar->rebuildPresetMenu();
    juce::StringArray texts;
    int subMenus = 0;
    for (juce::PopupMenu::MenuItemIterator it(bar->getPresetMenu()); it.next();)
    {
        const auto& item = it.getItem();
        if (item.subMenu != nullptr)
            ++subMenus;
        if (!item.isSeparator)
            texts.add(item.text);
    }
    EXPECT_EQ(texts, juce::StringArray({"Save Preset", "Save Preset As...", "Load Preset...",
                                        "Load Random Preset", "Delete Preset", "Reset to Defaults",
                                        "Unlock All Controls", "Factory Presets", "User Presets"}));
    EXPECT_EQ(subMenus, 2);
    // A positive id n loads file n - 1; 0 does nothing.
    bar->handlePresetMenuResult(2);
    EXPECT_EQ(manager->getCurrentFile(), files[1]);
    bar->handlePresetMenuResult(0);
    EXPECT_EQ(manager->getCurrentFile(), files[1]);
    bar->handlePresetMenuResult(QMPresetMenu::savePresetAsItem);
    EXPECT_EQ(dialogs->saveChoosers, 1);
    bar->handlePresetMenuResult(QMPresetMenu::loadRandomItem);
    // The draw may hit the file already loaded, so the check asks only for one of the three.
    EXPECT_TRUE(std::find(files.begin(), files.end(), manager->getCurrentFile()) != files.end());
}

// Opening the menu reads the folders again only when they changed since the last reading, whoever changed
// them: a file added, renamed or removed beside the plug-in, in a sub-folder as well, shows at once.
TEST_F(QMPresetMenuBar, TheMenuReadsTheFoldersAgainOnlyWhenTheyChanged)
{
    const auto& user = manager->userFolder;
    user.getChildFile("Pads").createDirectory();
    user.getChildFile("Pads/Warm.qmp").replaceWithText(presetText());
    const auto open = [this]
    {
        press(bar->getNameButton());
        return userPresetItems();
    };
    // The cases build on one another, each starting from the files the one before it left, so
    // their order matters.
    const struct
    {
        const char* change;
        std::function<void()> make;
        juce::StringArray shown;
    } cases[] = {
        {"nothing", [] {}, {"A", "B", "C", "Pads/Warm"}},
        {"a file added",
         [&] { user.getChildFile("D.qmp").replaceWithText(presetText()); },
         {"A", "B", "C", "D", "Pads/Warm"}},
        {"a file added to a sub-folder",
         [&] { user.getChildFile("Pads/Cold.qmp").replaceWithText(presetText()); },
         {"A", "B", "C", "D", "Pads/Cold", "Pads/Warm"}},
        {"a file renamed",
         [&] { user.getChildFile("B.qmp").moveFileTo(user.getChildFile("E.qmp")); },
         {"A", "C", "D", "E", "Pads/Cold", "Pads/Warm"}},
        {"a file removed",
         [&] { user.getChildFile("Pads/Warm.qmp").deleteFile(); },
         {"A", "C", "D", "E", "Pads/Cold"}},
        {"a sub-folder added",
         [&]
         {
             user.getChildFile("Keys").createDirectory();
             user.getChildFile("Keys/Soft.qmp").replaceWithText(presetText());
         },
         {"A", "C", "D", "E", "Keys/Soft", "Pads/Cold"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        // Ageing alters the folder times itself, so the first open may read the folders again. The
        // count is taken after that, and the second open must leave it as it is. The change then
        // moves a folder's time from an hour ago to now, which the last open has to notice.
        ageFolders();
        open();
        const int scans = manager->getScanCount();
        open();
        EXPECT_EQ(manager->getScanCount(), scans) << "the folders were read again with nothing changed";
        c.make();
        EXPECT_EQ(open(), c.shown);
    }
}

TEST_F(QMPresetMenuBar, ARightPressOnTheDiceOpensThePanelAndNeverRandomises)
{
    const auto before = manager->getCurrentName();
    auto& dice = bar->getDiceButton();
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    bar->mouseDown(syntheticMouseEvent(dice, {5.0f, 5.0f}, right).getEventRelativeTo(&dice));
    EXPECT_EQ(bar->randomizationPopupsShown, 1);
    // Button keeps its mouse handlers protected while Component's are public, hence the cast. The
    // name is the evidence: a randomised sound would be called "Random".
    static_cast<juce::Component&>(dice).mouseDown(syntheticMouseEvent(dice, {5.0f, 5.0f}, right));
    static_cast<juce::Component&>(dice).mouseUp(syntheticMouseEvent(dice, {5.0f, 5.0f}, right));
    EXPECT_EQ(manager->getCurrentName(), before);
    // On any other button a right press does nothing.
    auto& load = bar->getLoadButton();
    bar->mouseDown(syntheticMouseEvent(load, {5.0f, 5.0f}, right));
    EXPECT_EQ(bar->randomizationPopupsShown, 1);
    // A left click randomises.
    press(dice);
    EXPECT_EQ(manager->getCurrentName(), "Random");
    // The options button refreshes and opens its panel.
    press(bar->getOptionsButton());
    EXPECT_EQ(bar->optionsPopupsShown, 1);
}

TEST_F(QMPresetMenuBar, ASkinChangeRecoloursTheIconsOnce)
{
    auto& scheme = processor->colourScheme;
    const auto first = scheme.text;
    EXPECT_EQ(bar->getAppliedIconColour(), first);
    scheme.text = juce::Colour(0xff123456);
    bar->applyColourScheme();
    EXPECT_EQ(bar->getAppliedIconColour(), juce::Colour(0xff123456));
    // Every icon carries the new colour, none the old one.
    for (int i = 0; i < 6; ++i)
    {
        auto* icon = bar->getIcon(i);
        ASSERT_NE(icon, nullptr);
        // replaceColour reports whether it found the colour, so replacing one by itself is a
        // search that changes nothing.
        EXPECT_TRUE(icon->replaceColour(juce::Colour(0xff123456), juce::Colour(0xff123456))) << i;
        EXPECT_FALSE(icon->replaceColour(first, first)) << i;
    }
    bar->applyColourScheme();
    EXPECT_EQ(bar->getAppliedIconColour(), juce::Colour(0xff123456));
    // Restores the processor's shared colour record, and the bar with it.
    scheme.text = first;
    bar->applyColourScheme();
}
} // namespace
