// The preset browser's Type and Character cells under a window manager, as users run the editor: with EDIT
// on, the first click on a user preset's cell opens its list, the first time, after a choice, after the
// browser or the editor was closed and opened again and after the window lost the keyboard focus; the
// choice goes into the preset file, and the cell shows it when opened again.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"

#include <gtest/gtest.h>

namespace zezi::e2e
{
namespace
{
// The same text goes into the preset's XML and its file name ("Cell Test.qmp"), and it is what
// cellCombo searches for to find the preset's row in the browser.
const juce::String presetName = "Cell Test";

// A test makes the plugin first, then writes the preset from its state, then opens the editor and
// the browser. The helpers use ASSERT macros, which leave only the helper itself, so a test has to
// check HasFatalFailure() after each call before it relies on the result.
class WindowManagerEditorPresetCells : public HostEditorWithUserPresets
{
protected:
    void SetUp() override
    {
        // A skip in the base class returns only from the base's SetUp, so IsSkipped() is asked
        // before going on here.
        HostEditorWithUserPresets::SetUp();
        if (!IsSkipped() && !windowManagerRuns())
            GTEST_SKIP() << "needs a window manager (scripts/with-display --wm)";
    }

    void TearDown() override
    {
        // The window was made from the plugin's instance, so it goes before the plugin. Google
        // Test runs TearDown after a skipped SetUp too, when both pointers are still null and the
        // resets do nothing.
        window.reset();
        plugin.reset();
        writeDarkMode("1");
        HostEditorWithUserPresets::TearDown();
    }

    static juce::File presetFile() { return userPresets().getChildFile(presetName + ".qmp"); }

    // One user preset, described as the browser writes it.
    void writePreset(const juce::String& tag, const juce::String& character)
    {
        // The state of the running plugin is the base, so the file holds a whole patch and only
        // the name and the description are added.
        auto state = plugin->saveState();
        ASSERT_NE(state, nullptr);
        state->setAttribute("presetName", presetName);
        auto* meta = state->createNewChildElement("meta");
        meta->setAttribute("tag", tag);
        meta->setAttribute("character", character);
        ASSERT_TRUE(userPresets().createDirectory());
        ASSERT_TRUE(state->writeTo(presetFile()));
    }

    // Reads the file anew on each call, so it can be polled while the editor writes. A file that
    // does not parse or has no meta element gives "(no meta)", which equals no expected value; a
    // meta element without the attribute gives an empty string.
    static juce::String metaOfFile(const char* attribute)
    {
        const auto xml = juce::parseXML(presetFile());
        const auto* meta = xml != nullptr ? xml->getChildByName("meta") : nullptr;
        return meta != nullptr ? meta->getStringAttribute(attribute) : juce::String("(no meta)");
    }

    // Gives null when the tree holds no browser, more than one, or a hidden one. The pointer leads
    // into the tree passed in, so it is valid only while the caller keeps that tree.
    static const juce::XmlElement* browserIn(const juce::XmlElement& tree)
    {
        const auto found = findAll(tree, "QMPresetBrowser");
        return found.size() == 1 && found[0]->getBoolAttribute("visible") ? found[0] : nullptr;
    }

    // The combo box of the preset's cell in a column, when it shows (EDIT on).
    static const juce::XmlElement* cellCombo(const juce::XmlElement& tree, const juce::String& column)
    {
        // The cell is found by position: the column's header gives the horizontal span, the
        // preset's name gives the row's height, and the cell whose centre fits both is the one
        // wanted.
        const auto* browser = browserIn(tree);
        if (browser == nullptr)
            return nullptr;
        const auto* name = findText(*browser, presetName);
        const juce::XmlElement* header = nullptr;
        // A std::function, because the lambda has to call itself. The search does not stop at a
        // match: the last component visited that has column children is the header used.
        std::function<void(const juce::XmlElement&)> walk = [&](const juce::XmlElement& e)
        {
            if (e.getChildByName("column") != nullptr)
                header = &e;
            for (const auto* child : e.getChildWithTagNameIterator("component"))
                walk(*child);
        };
        walk(*browser);
        if (name == nullptr || header == nullptr)
            return nullptr;
        // Starts empty, so a title that no column has matches no cell and the result is null. The
        // end is exclusive: a column at x 200 with width 80 takes centres from 200 to 279, and 280
        // falls to its neighbour.
        juce::Range<int> span;
        for (const auto* c : header->getChildWithTagNameIterator("column"))
            if (c->getStringAttribute("title") == column)
                span = {c->getIntAttribute("x"), c->getIntAttribute("x") + c->getIntAttribute("width")};
        for (const auto* cell : findAll(*browser, "TagColumnCustomComponent"))
        {
            const auto b = boundsOf(*cell);
            if (!cell->getBoolAttribute("visible") || !span.contains(b.getCentreX()) ||
                b.getCentreY() != boundsOf(*name).getCentreY())
                continue;
            // A cell without a visible combo box is passed over, so the function ends in null.
            // Callers take that null as the sign that EDIT is off.
            for (const auto* child : cell->getChildWithTagNameIterator("component"))
                if (child->getStringAttribute("class").contains("ComboBox") &&
                    child->getBoolAttribute("visible"))
                    return child;
        }
        return nullptr;
    }

    void openEditor()
    {
        window = std::make_unique<EditorWindow>(plugin->instance());
        ASSERT_NE(window->getEditor(), nullptr);
        ASSERT_NE(treeOfWidth(1052), nullptr);
    }

    // Opens the browser with "PRESETS" and switches EDIT on where it is off.
    void openBrowserForEditing()
    {
        auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        // A browser left open stays open in the editor opened again.
        if (browserIn(*tree) == nullptr)
        {
            ASSERT_TRUE(clickText(*window, *tree, "PRESETS"));
        }
        // Waits for the preset's name as well as the browser, because cellCombo gives null without
        // the name and EDIT would then look switched off.
        tree = treeWhere([](const juce::XmlElement& t)
                         { return browserIn(t) != nullptr && findText(*browserIn(t), presetName); });
        ASSERT_TRUE(tree != nullptr && browserIn(*tree) != nullptr);
        // The click is made only when no combo box shows, so a browser that comes back with EDIT
        // still on is left as it is.
        if (cellCombo(*tree, "Type") == nullptr)
        {
            ASSERT_TRUE(clickText(*window, *browserIn(*tree), "EDIT"));
            tree = treeWhere([](const juce::XmlElement& t) { return cellCombo(t, "Type") != nullptr; });
            ASSERT_TRUE(tree != nullptr && cellCombo(*tree, "Type") != nullptr);
        }
    }

    // Needs an open browser: the same "PRESETS" click opens it when it is closed.
    void closeBrowser()
    {
        auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(clickText(*window, *tree, "PRESETS"));
        tree = treeWhere([](const juce::XmlElement& t) { return browserIn(t) == nullptr; });
        ASSERT_TRUE(tree != nullptr && browserIn(*tree) == nullptr);
    }

    // Declared before the window, so that the window is also destroyed first if the members are
    // released by the destructor.
    std::unique_ptr<zezi::host::PluginHost> plugin;
    std::unique_ptr<EditorWindow> window;
};
} // namespace

TEST_F(WindowManagerEditorPresetCells, TheFirstClickOpensTheListAndTheChoiceIsSaved)
{
    writeDarkMode("1");
    plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
    writePreset("Pad", "Dark");
    ASSERT_FALSE(HasFatalFailure());
    openEditor();
    ASSERT_FALSE(HasFatalFailure());

    // The values index the names array in the loop below, so both lists must keep the same order.
    enum class Before
    {
        nothing,
        aChoice,
        browserReopened,
        editorReopened,
        clickElsewhere
    };
    // Down then Return picks the entry after the one shown.
    struct Case
    {
        Before before;
        // The column is the title looked up in the browser's header; the attribute is the name the
        // same value has in the file's meta element.
        const char* column;
        const char* attribute;
        const char* shown;
        const char* picked;
    };
    // The rows form a chain in each column: what one picks, the next one shows, as in Pad, Piano,
    // Riser, String, Stab, Vocal for Type. A row cannot be moved or removed without mending its
    // neighbours.
    const Case cases[] = {{Before::nothing, "Type", "tag", "Pad", "Piano"},
                          {Before::nothing, "Character", "character", "Dark", "Deep"},
                          {Before::aChoice, "Type", "tag", "Piano", "Riser"},
                          {Before::aChoice, "Character", "character", "Deep", "Digital"},
                          {Before::browserReopened, "Type", "tag", "Riser", "String"},
                          {Before::browserReopened, "Character", "character", "Digital", "Dirty"},
                          {Before::editorReopened, "Type", "tag", "String", "Stab"},
                          {Before::editorReopened, "Character", "character", "Dirty", "Distorted"},
                          {Before::clickElsewhere, "Type", "tag", "Stab", "Vocal"},
                          {Before::clickElsewhere, "Character", "character", "Distorted", "Dry"}};
    std::optional<Before> previous;
    for (const auto& c : cases)
    {
        const char* names[] = {"first open", "after a choice", "browser reopened", "editor reopened",
                               "a click elsewhere"};
        SCOPED_TRACE(juce::String(names[(int)c.before]) + ", " + c.column);
        // An empty optional differs from every value, so the first row counts as the first of its
        // kind. The preparation is thus done once for the Type row, and the Character row after it
        // uses the same browser.
        const bool firstOfItsKind = previous != c.before;
        previous = c.before;
        if (c.before == Before::nothing && firstOfItsKind)
            openBrowserForEditing();
        if (c.before == Before::browserReopened && firstOfItsKind)
        {
            closeBrowser();
            ASSERT_FALSE(HasFatalFailure());
            openBrowserForEditing();
        }
        if (c.before == Before::editorReopened && firstOfItsKind)
        {
            // Released before openEditor, which builds the new window before its assignment drops
            // the old one; without this, two editors of one instance would exist for a moment.
            window.reset();
            openEditor();
            ASSERT_FALSE(HasFatalFailure());
            openBrowserForEditing();
        }
        // The window loses the keyboard focus to the desktop, as to another application's window.
        if (c.before == Before::clickElsewhere)
        {
            // Done for both rows, unlike the reopening above, because the click of the Type row
            // gives the editor the focus again.
            ASSERT_TRUE(clickOnDesktop());
            MessagePump::runFor(500);
        }
        ASSERT_FALSE(HasFatalFailure());
        // The cell shows the value last chosen (read from the file again once the browser reopened).
        auto tree = treeWhere([&](const juce::XmlElement& t) { return cellCombo(t, c.column) != nullptr; });
        ASSERT_NE(tree, nullptr);
        const auto* combo = cellCombo(*tree, c.column);
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(textsOf(*combo).contains(c.shown)) << textsOf(*combo).joinIntoString("|");

        // One click; the list opens and stays open.
        const auto at = boundsOf(*combo).getCentre();
        // Clicked once and not repeated in the wait below, since a second try would hide a first
        // click that did nothing.
        ASSERT_TRUE(clickInWindow(window->nativeHandle(), at.x, at.y));
        std::optional<DesktopWindow> menu;
        // The editor runs in this process, so the wait has to pump messages for the list to
        // appear. It ends at the first sight of the list or after about two seconds.
        for (int waited = 0; waited < 2000 && !menu; waited += 100)
        {
            MessagePump::runFor(100);
            menu = findShownDesktopWindow("menu");
        }
        // Looked up again half a second later, so a list that opened and closed at once counts as
        // not opened.
        MessagePump::runFor(500);
        menu = findShownDesktopWindow("menu");
        if (!menu)
        {
            ADD_FAILURE() << "the first click opened no list";
            parkPointer();
            // The remaining rows still run, but the next row of this column then finds the old
            // value: with Pad never changed to Piano, the row that expects Piano fails too.
            continue;
        }

        if (c.before == Before::nothing)
        {
            // The list is drawn in the dark skin, as every other menu of the editor: black behind its items.
            const auto picture = captureWindow(menu->handle);
            // Counts nearly black pixels and asks for more than half: a list of 100 by 60 has 6000
            // pixels and needs at least 3001. An empty picture fails as well, as 0 is not greater
            // than 0.
            int black = 0;
            for (int y = 0; y < picture.getHeight(); ++y)
                for (int x = 0; x < picture.getWidth(); ++x)
                    black += picture.getPixelAt(x, y).getBrightness() < 0.05f ? 1 : 0;
            EXPECT_GT(black, picture.getWidth() * picture.getHeight() / 2) << "the list is not in the skin";
        }

        ASSERT_TRUE(pressKeys({"Down", "Return"}));
        // Polls the file, not the cell, so the row passes only when the choice has reached the
        // disk.
        for (int waited = 0; waited < 3000 && metaOfFile(c.attribute) != c.picked; waited += 100)
            MessagePump::runFor(100);
        EXPECT_EQ(metaOfFile(c.attribute), c.picked);
        EXPECT_FALSE(findShownDesktopWindow("menu").has_value());
        parkPointer();
    }
}

// A choice the full disk refused: the preset stays as it was, the alert says why, and the cell shows the
// value the file holds again, not the one picked.
TEST_F(WindowManagerEditorPresetCells, AChoiceTheDiskRefusedIsToldAndTheCellShowsWhatTheFileHolds)
{
    writeDarkMode("1");
    plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
    writePreset("Pad", "Dark");
    ASSERT_FALSE(HasFatalFailure());
    juce::MemoryBlock before;
    // Taken before the editor opens, so the comparison at the end covers everything the editor
    // does to the file.
    ASSERT_TRUE(presetFile().loadFileAsData(before));
    openEditor();
    ASSERT_FALSE(HasFatalFailure());
    openBrowserForEditing();
    ASSERT_FALSE(HasFatalFailure());
    auto tree = treeWhere([](const juce::XmlElement& t) { return cellCombo(t, "Type") != nullptr; });
    ASSERT_NE(tree, nullptr);
    // Kept as a plain point, because the tree it comes from is replaced further down.
    const auto at = boundsOf(*cellCombo(*tree, "Type")).getCentre();
    {
        // The limit lasts as long as this object, so it needs a name and a block of its own. It
        // starts only when the cell is ready to click and ends before the file and the cell are
        // checked.
        const zezi::files::FullDisk full(userPresets(), 0);
        ASSERT_TRUE(clickInWindow(window->nativeHandle(), at.x, at.y));
        std::optional<DesktopWindow> menu;
        for (int waited = 0; waited < 2000 && !menu; waited += 100)
        {
            MessagePump::runFor(100);
            menu = findShownDesktopWindow("menu");
        }
        ASSERT_TRUE(menu.has_value()) << "the click opened no list";
        MessagePump::runFor(300);
        ASSERT_TRUE(pressKeys({"Down", "Return"}));
        parkPointer();
        std::optional<DesktopWindow> alert;
        for (int waited = 0; waited < 3000 && !alert; waited += 100)
        {
            MessagePump::runFor(100);
            alert = findShownDesktopWindow("Preset Not Saved");
        }
        ASSERT_TRUE(alert.has_value()) << "the choice was not written, and nothing said so";
        // The window's title only shows that an alert came up; its wording is read from the
        // component tree, where the reason is the system's own text for a full disk.
        tree = treeWhere([](const juce::XmlElement& t)
                         { return t.getStringAttribute("alerts").contains("No space left on device"); });
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->getStringAttribute("alerts").contains("'" + presetName + "' could not be written"));
        ASSERT_TRUE(pressKeysIn(alert->handle, {"Return"}));
        for (int waited = 0; waited < 3000 && findShownDesktopWindow("Preset Not Saved"); waited += 100)
            MessagePump::runFor(100);
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(presetFile().loadFileAsData(after));
    // Compares whole files, so a change outside the meta element is noticed too.
    EXPECT_TRUE(after == before) << "the preset was written";
    // Waits for the cell to return to Pad, since the keys picked the entry after it, Piano, and
    // the cell may take a moment to follow the file.
    tree = treeWhere(
        [](const juce::XmlElement& t)
        {
            const auto* combo = cellCombo(t, "Type");
            return combo != nullptr && textsOf(*combo).contains("Pad");
        });
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(cellCombo(*tree, "Type"), nullptr);
    EXPECT_TRUE(textsOf(*cellCombo(*tree, "Type")).contains("Pad"))
        << "the cell shows " << textsOf(*cellCombo(*tree, "Type")).joinIntoString("|");
}
} // namespace zezi::e2e
