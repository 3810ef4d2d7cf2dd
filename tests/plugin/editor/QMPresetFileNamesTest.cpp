// The files the preset menu, the preset browser and the tunings menu list, as the user's folders hold them:
// names whose bytes are not UTF-8 show readable and load when picked in every list, and a folder beyond the
// scan's bound lists its first presets in the menu's order and says that the list was cut.
#include "editor/QMPresetBrowser.h"
#include "editor/QMPresetMenu.h"
#include "editor/ZeziAudioProcessorEditor.h"
#include "modulation/ModulationManager.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "synth/QMTuningManager.h"

#include "PresetFixture.h"
#include "support/FreshFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled;
};

std::vector<MenuItem> itemsOf(const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        items.push_back({it.getItem().itemID, it.getItem().text, it.getItem().isEnabled});
    return items;
}

const juce::PopupMenu* subMenuOf(const juce::PopupMenu& menu, const juce::String& title)
{
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().text == title)
            return it.getItem().subMenu.get();
    return nullptr;
}

// The items' texts, one line each.
juce::String textsOf(const std::vector<MenuItem>& items)
{
    juce::StringArray texts;
    for (const auto& item : items)
        texts.add(item.text);
    return texts.joinIntoString("\n");
}

// Writes the bytes to the file whose path holds these bytes, as they are.
bool writeBytes(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

class PresetFileNames : public PresetFolderFixture
{
protected:
    void SetUp() override
    {
        PresetFolderFixture::SetUp();
        editor = dynamic_cast<ZeziAudioProcessorEditor*>(processor->editorComponent.get());
        ASSERT_NE(editor, nullptr);
        bar = editor->getPresetBar();
        browser = dynamic_cast<QMPresetBrowser*>(editor->getPresetBrowser());
        ASSERT_NE(browser, nullptr);
        userFolder = manager->userFolder.getFullPathName().toStdString() + "/";
    }

    void TearDown() override
    {
        // By their bytes, last first (a folder after its files): JUCE's own listing would not find every
        // such name again.
        for (auto path = written.rbegin(); path != written.rend(); ++path)
            if (::unlink(path->c_str()) != 0)
                ::rmdir(path->c_str());
        PresetFolderFixture::TearDown();
    }

    void write(const std::string& path, const std::string& bytes)
    {
        ASSERT_TRUE(writeBytes(path, bytes)) << path;
        written.push_back(path);
    }

    // The preset bar's "User Presets" as the menu shows it, rebuilt as a click on the name does.
    std::vector<MenuItem> userPresetItems()
    {
        bar->rebuildPresetMenu();
        const auto* user = subMenuOf(bar->getPresetMenu(), "User Presets");
        return user != nullptr ? itemsOf(*user) : std::vector<MenuItem>{};
    }

    juce::StringArray browserNames()
    {
        browser->rebuildRows();
        juce::StringArray names;
        for (int id = 0; id < browser->getRows().getNumRows(); ++id)
            names.add(browser->getRows().findById(id)->texts[QMPresetBrowserRow::name]);
        return names;
    }

    ZeziAudioProcessorEditor* editor = nullptr;
    QMPresetMenu* bar = nullptr;
    QMPresetBrowser* browser = nullptr;
    std::string userFolder;
    std::vector<std::string> written;
};
} // namespace

TEST_F(PresetFileNames, NamesThatAreNotUtf8ShowReadableInEveryListAndLoadWhenPicked)
{
    struct Name
    {
        std::string bytes;
        juce::String shown;
    };
    const auto replaced = juce::String::fromUTF8("\xEF\xBF\xBD"); // U+FFFD
    const Name names[] = {
        {"bad\xFF\xFEutf8", "bad" + replaced + replaced + "utf8"},
        {"Caf\xE9", "Caf" + replaced},
        {"cut \xE2\x82", "cut " + replaced + replaced},
        {"F\xC3\xBCr", juce::String::fromUTF8("F\xC3\xBCr")},
    };
    // Names JUCE's text functions cannot hold, which no list holds: an overlong form of '/', which they
    // read as one (the path would name another file), and a Latin-1 "\xE0" before the full stop, which
    // they read as the end of the text. A folder named in Latin-1 would have its paths overrun.
    const std::string leftOut[] = {"over\xC0\xAFlong", "Voil\xE0"};
    const std::string latinFolder = "Dossier \xE9t\xE9";

    const auto source = manager->userFolder.getChildFile("source.xml");
    ASSERT_TRUE(processor->saveStateFile(source));
    const auto state = juce::parseXML(source);
    ASSERT_NE(state, nullptr);
    for (const auto& name : names)
    {
        state->setAttribute("presetName", "Inside " + name.shown);
        write(userFolder + name.bytes + ".qmp", state->toString().toStdString());
    }
    for (const auto& name : leftOut)
        write(userFolder + name + ".qmp", state->toString().toStdString());
    ASSERT_EQ(::mkdir((userFolder + latinFolder).c_str(), 0755), 0);
    written.push_back(userFolder + latinFolder);
    write(userFolder + latinFolder + "/inside.qmp", state->toString().toStdString());
    manager->rescan();

    // The presets in the menu's order: each readable, without its extension, and the browser alike.
    const juce::StringArray listed{names[0].shown, names[1].shown, names[2].shown, names[3].shown};
    const auto items = userPresetItems();
    EXPECT_EQ(textsOf(items), listed.joinIntoString("\n"));
    EXPECT_EQ(browserNames().joinIntoString("\n"), listed.joinIntoString("\n"));
    // Each loads when picked, from the menu and from the browser.
    for (const auto& item : items)
    {
        SCOPED_TRACE(item.text);
        manager->setCurrentName("Before");
        bar->handlePresetMenuResult(item.id);
        EXPECT_EQ(manager->getCurrentName(), "Inside " + item.text);
        manager->setCurrentName("Before");
        browser->loadPresetOfRow(browser->getRows().findVisibleByName(item.text));
        EXPECT_EQ(manager->getCurrentName(), "Inside " + item.text);
    }

    // The tunings menu: its files in the order of their names' bytes, each readable and loading. (Its
    // folder lies in the presets folder, which the fixture removes.)
    const auto tunings = zezi::files::freshFolder(manager->userFolder, "tunings");
    const auto tuningFolder = tunings.getFullPathName().toStdString() + "/";
    for (const auto& name : names)
        write(tuningFolder + name.bytes + ".tun", "[Exact Tuning]\nnote 69 = 450\n");
    for (const auto& name : leftOut)
        write(tuningFolder + name + ".tun", "[Exact Tuning]\nnote 69 = 450\n");
    auto& settings = processor->modulationManager->getGlobalSettings();
    settings.buildTuningsMenu({tunings.getChildFile("no factory")}, tunings);
    const auto* user = subMenuOf(settings.getTuningsMenu(), "User Tunings");
    ASSERT_NE(user, nullptr);
    const auto tuningItems = itemsOf(*user);
    const juce::StringArray tuningsListed{names[1].shown, names[3].shown, names[0].shown, names[2].shown};
    EXPECT_EQ(textsOf(tuningItems), tuningsListed.joinIntoString("\n"));
    for (const auto& item : tuningItems)
    {
        SCOPED_TRACE(item.text);
        settings.handleTuningMenuResult(QMGlobalSettingsManager::resetTuningItem);
        settings.handleTuningMenuResult(item.id);
        EXPECT_EQ(processor->tuningManager->getTuningName(), item.text);
        EXPECT_EQ(processor->tuningManager->getLastError(), "");
    }
}

TEST_F(PresetFileNames, AFolderBeyondTheBoundListsItsFirstPresetsInOrderAndSaysSo)
{
    // Empty files, made in a shuffled order so that the disk's order is not the names'.
    constexpr int files = 65000;
    std::vector<int> order(files);
    for (int i = 0; i < files; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (const int i : order)
    {
        const auto path = userFolder + juce::String::formatted("p%06d.qmp", i).toStdString();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    manager->rescan();

    const int bound = QMPresetManager::maxFolderEntries;
    ASSERT_TRUE(manager->wasListCut());
    ASSERT_EQ(manager->numPresets, bound);
    const auto items = userPresetItems();
    ASSERT_GE(static_cast<int>(items.size()), bound);
    int gaps = 0;
    for (int i = 0; i < bound; ++i)
        if (items[static_cast<size_t>(i)].text != juce::String::formatted("p%06d", i))
            ++gaps;
    EXPECT_EQ(gaps, 0) << "first " << items.front().text << ", last " << items[bound - 1].text;
    // The cut is said where the list ends, in an item that cannot be picked.
    ASSERT_EQ(static_cast<int>(items.size()), bound + 1);
    EXPECT_EQ(items.back().text, "(only the first 20,000 presets are listed)");
    EXPECT_FALSE(items.back().enabled);

    // The browser lists the same presets in the same order.
    const auto names = browserNames();
    ASSERT_EQ(names.size(), bound);
    EXPECT_EQ(names[0], "p000000");
    EXPECT_EQ(names[bound - 1], juce::String::formatted("p%06d", bound - 1));
    // Removed here: the fixture's clean-up would list them through JUCE one by one.
    for (int i = 0; i < files; ++i)
        ::unlink((userFolder + juce::String::formatted("p%06d.qmp", i).toStdString()).c_str());
}
