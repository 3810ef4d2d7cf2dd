// The preset browser as a musician uses it in the real editor, at 100 % and 200 % and in both skins: its
// columns fit, a double-click loads a preset and marks its row, "Save Preset" over it keeps what the user
// wrote about it, "Delete Preset" takes its row away while the browser stays open, and Escape closes it.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

#include <map>
#include <optional>
#include <string>

namespace zezi::e2e
{
namespace
{
// The dot belongs to the name. Its file is "Beta v1.2.qmp", made by appending the ending, so code
// that replaced everything after the last dot instead would end up at a different file.
const juce::String describedName = "Beta v1.2";
// Used twice: writePreset parses it into the preset, and the check after "Save Preset" parses it
// again as the expected element. The test also looks for its values as texts in the browser, so a
// changed value here must be changed there too.
const juce::String described = "<meta artist=\"Ann\" bank=\"Mine\" tag=\"Pad\" character=\"Long Release\" "
                               "description=\"Soft and slow\"/>";

// The helpers see the program from two sides. The component tree, an XML picture of the editor,
// tells what is on show, while the plug-in's saved state tells which preset is really loaded.
// Tests wait on one and then check the other, because the two need not change at the same moment.
class HostEditorPresetBrowser : public HostEditorWithUserPresets
{
protected:
    void TearDown() override
    {
        // Two of the tests write "0" for the light skin. This runs even when a failed ASSERT has
        // left the test early, so the next test does not start in the wrong skin.
        writeDarkMode("1");
        HostEditorWithUserPresets::TearDown();
    }

    // A preset of the plug-in's present sound under a name, with the browser's descriptions when given.
    static bool writePreset(zezi::host::PluginHost& plugin, const juce::String& name,
                            const juce::String& meta)
    {
        // The whole present state is taken and only its name and descriptions are set. Presets
        // written one after another from an untouched plug-in therefore sound the same, and the
        // tests tell them apart by "presetName" alone.
        auto state = plugin.saveState();
        if (state == nullptr)
            return false;
        state->setAttribute("presetName", name);
        // The state element takes ownership of the child, hence the release(). Text that is not
        // well-formed XML parses to null and adds nothing, so the preset would be written without
        // descriptions and this function would still return true.
        if (meta.isNotEmpty())
            state->addChildElement(juce::parseXML(meta).release());
        return state->writeTo(userPresets().getChildFile(name + ".qmp"));
    }

    // Gives null unless exactly one browser is in the tree. The pointer leads into the tree passed
    // in, so it dangles once the caller assigns a new tree to the same variable; call this again
    // after each new tree, or copy the bounds out first.
    static const juce::XmlElement* browserIn(const juce::XmlElement& tree)
    {
        const auto found = findAll(tree, "QMPresetBrowser");
        return found.size() == 1 ? found[0] : nullptr;
    }

    // The browser can be in the tree while hidden, so finding it is not enough and its own
    // "visible" attribute decides. No browser at all counts as not shown.
    static bool browserShown(const juce::XmlElement& tree)
    {
        const auto* browser = browserIn(tree);
        return browser != nullptr && browser->getBoolAttribute("visible");
    }

    // Asks the plug-in and not the screen, so a wait on it does not depend on the editor having
    // repainted. A missing state gives an empty name, which matches no preset these tests write.
    static juce::String presetNameOf(zezi::host::PluginHost& plugin)
    {
        const auto state = plugin.saveState();
        return state != nullptr ? state->getStringAttribute("presetName") : juce::String();
    }

    // The tree as soon as it shows the browser and passes the check: a caret blinking in the search box
    // keeps it from settling.
    std::unique_ptr<juce::XmlElement> treeUntil(const std::function<bool(const juce::XmlElement&)>& check)
    {
        // At most 25 rounds of 200 ms. The pause comes first, so the earliest tree returned was
        // read 200 ms after the call, which gives the click or keys just sent time to take effect.
        // Null means that no tree passed in time.
        for (int waited = 0; waited < 5000; waited += 200)
        {
            MessagePump::runFor(200);
            auto t = juce::parseXML(treeFile.loadFileAsString());
            // A file that does not parse is skipped and read again in the next round. The check
            // runs only after browserIn has found the browser, so checks passed to treeUntil may
            // dereference browserIn without testing it. Visibility is not tested here.
            if (t != nullptr && browserIn(*t) != nullptr && check(*t))
                return t;
        }
        return {};
    }

    // Opens the menu of the preset bar's name and picks its item at this place (1 "Save Preset").
    static void pickFromPresetMenu(const EditorWindow& window, const juce::XmlElement& tree, int item)
    {
        // The ASSERT macros need a function that returns void, and a failure in here returns from
        // this helper only, not from the test that called it.
        const auto bar = findAll(tree, "QMPresetMenu");
        ASSERT_EQ(bar.size(), 1u);
        const auto menu = openMenuOf(window, tree, *bar[0]);
        ASSERT_TRUE(menu);
        // The item is a count of Down presses from a freshly opened menu: 1 sends Down and Return,
        // 5 sends Down five times and then Return. An entry added to the menu above the wanted one
        // shifts these numbers.
        for (int i = 0; i < item; ++i)
            ASSERT_TRUE(pressKeysIn(menu->handle, {"Down"}));
        ASSERT_TRUE(pressKeysIn(menu->handle, {"Return"}));
        parkPointer();
        MessagePump::runFor(300);
    }
};

// The steps build on each other and cannot be reordered freely: the double-click makes the
// described preset the loaded one, and saving and deleting through the preset bar then act on that
// preset. Only "Alpha" and "Gamma" are left for the last steps.
TEST_F(HostEditorPresetBrowser, FitsMarksTheLoadedPresetFollowsSavesAndDeletesAndClosesOnEscape)
{
    struct Case
    {
        const char* skin;
        double scale;
        // The colour of the strip that marks the loaded row. It depends on the skin and not on the
        // scale, so each value appears twice in the list below.
        juce::Colour accent;
    };
    for (const auto& c : {Case{"1", 1.0, juce::Colour(0xffecc63b)}, Case{"0", 1.0, juce::Colour(0xff393939)},
                          Case{"1", 2.0, juce::Colour(0xffecc63b)}, Case{"0", 2.0, juce::Colour(0xff393939)}})
    {
        // The skin is a plain char pointer, so one side is made a juce::String to compare the
        // characters and not the addresses. The label, "dark_200" for instance, also goes into the
        // picture names and keeps the four cases from overwriting each other's pictures.
        const auto label = juce::String(c.skin == juce::String("1") ? "dark" : "light") + "_" +
                           juce::String(juce::roundToInt(c.scale * 100));
        SCOPED_TRACE(label);
        // Each case starts from an empty folder. Otherwise the presets of the case before would
        // still be listed, and the count of three files after saving would not hold.
        userPresets().deleteRecursively();
        ASSERT_TRUE(userPresets().createDirectory());
        // Written before the plug-in and its editor are created, so that the case's editor comes
        // up in this skin.
        writeDarkMode(c.skin);
        zezi::host::PluginHost plugin(vst3Module());
        for (const auto& name : {juce::String("Alpha"), describedName, juce::String("Gamma")})
            ASSERT_TRUE(writePreset(plugin, name, name == describedName ? described : juce::String()));
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        // The editor's size at 100 % is 1052 by 710, so at 200 % the host asks for 2104 by 1420.
        // At 100 % nothing is resized and the editor is tested at the size it opens with.
        if (c.scale != 1.0)
            hostResize(*window.getEditor(), juce::roundToInt(1052 * c.scale),
                       juce::roundToInt(710 * c.scale));
        auto tree = treeWhere([&](const juce::XmlElement& t)
                              { return std::abs(t.getDoubleAttribute("scale") - c.scale) < 1.0e-3; });
        ASSERT_NE(tree, nullptr);
        const double scale = tree->getDoubleAttribute("scale");
        ASSERT_NEAR(scale, c.scale, 1.0e-3);
        // Bounds in the tree are unscaled, while captures and clicks are in window pixels. The
        // result is rounded outwards: a strip 3 wide and 20 high at (10, 102) becomes 6 by 40 at
        // (20, 204) at 200 %.
        const auto onScreen = [scale](juce::Rectangle<int> r)
        {
            return (r.toDouble() * scale).getSmallestIntegerContainer();
        };

        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
        tree = treeWhere([](const juce::XmlElement& t)
                         { return browserShown(t) && findText(t, describedName) != nullptr; });
        ASSERT_TRUE(tree != nullptr && browserShown(*tree));
        const auto* browser = browserIn(*tree);

        // Every column inside the table, side by side, each wide enough for its title beside the sort
        // arrow; the name does not take half of it.
        const auto tables = findAll(*browser, "juce::TableListBox");
        // The table's header: the component whose columns the tree lists.
        std::vector<const juce::XmlElement*> headers;
        // A std::function, because the lambda has to call itself for the nested components. It
        // collects every component with "column" children, so a second header would fail the size
        // check below.
        std::function<void(const juce::XmlElement&)> walk = [&](const juce::XmlElement& e)
        {
            if (e.getChildByName("column") != nullptr)
                headers.push_back(&e);
            for (const auto* child : e.getChildWithTagNameIterator("component"))
                walk(*child);
        };
        walk(*browser);
        ASSERT_EQ(tables.size(), 1u);
        ASSERT_EQ(headers.size(), 1u);
        const auto table = boundsOf(*tables[0]);
        const auto header = boundsOf(*headers[0]);
        juce::StringArray titles;
        // Runs along the header: each column must start exactly where the one before ended, so a
        // gap and an overlap both fail. After the loop it holds the right edge of the last column,
        // which the scroll bar checks use.
        int x = header.getX();
        for (const auto* column : headers[0]->getChildWithTagNameIterator("column"))
        {
            const auto title = column->getStringAttribute("title");
            SCOPED_TRACE(title);
            titles.add(title);
            const int width = column->getIntAttribute("width");
            EXPECT_EQ(column->getIntAttribute("x"), x);
            // The title needs its text width, 8 pixels of margin and half the header's height for
            // the arrow. With a header 24 high and a title 30 wide, the column must be at least 30
            // + 8 + 12 = 50 wide.
            EXPECT_GE(width, column->getDoubleAttribute("textWidth") + 8 + header.getHeight() / 2);
            if (title == "Name")
            {
                // The limit is two fifths of the table: in a table 600 wide the name column must
                // stay below 240.
                EXPECT_LT(width, table.getWidth() * 2 / 5);
            }
            x += width;
        }
        EXPECT_EQ(titles.joinIntoString(","), "ID,Name,Artist,Bank,Type,Character");
        // Room is left for the vertical scroll bar, so a long list needs no horizontal one.
        for (const auto* scrollBar : findAll(*tables[0], "juce::ScrollBar"))
        {
            // The table can hold a vertical and a horizontal bar of the same class, so the shape
            // tells them apart: the vertical one is higher than it is wide.
            if (boundsOf(*scrollBar).getHeight() > boundsOf(*scrollBar).getWidth())
            {
                EXPECT_LE(x, table.getRight() - boundsOf(*scrollBar).getWidth());
            }
        }
        EXPECT_LE(x, table.getRight());

        // A double-click on a name loads that preset and marks its row with the skin's accent.
        const auto* nameCell = findText(*browser, describedName);
        ASSERT_NE(nameCell, nullptr);
        // Copied out of the tree, because the tree is replaced before the capture is examined and
        // the cell pointer is then gone.
        const auto row = boundsOf(*nameCell);
        const auto centre = row.getCentre().toDouble() * scale;
        ASSERT_TRUE(
            clickInWindow(window.nativeHandle(), juce::roundToInt(centre.x), juce::roundToInt(centre.y), 2));
        parkPointer();
        // The load follows the click with a delay, so the state is polled for up to 3 seconds. The
        // check after the loop compares again, so a timeout is reported with the name that was
        // really there.
        for (int waited = 0; waited < 3000 && presetNameOf(plugin) != describedName; waited += 100)
            MessagePump::runFor(100);
        EXPECT_EQ(presetNameOf(plugin), describedName);
        // Waits until the bar itself shows the name, which the plug-in's state alone does not
        // prove. The pause after it gives the window time to paint before it is captured.
        tree = treeWhere([](const juce::XmlElement& t)
                         { return findText(*findAll(t, "QMPresetMenu")[0], describedName) != nullptr; });
        ASSERT_NE(tree, nullptr);
        MessagePump::runFor(300);
        auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        writeGalleryImage("preset_browser_loaded_" + label, image);
        // The marker strip: 3 pixels wide at the table's left edge, with 2 pixels cut off above
        // and below so that the neighbouring rows do not count. A row 24 high at y 100 is probed
        // from 102 to 122.
        const juce::Rectangle<int> bar(table.getX(), row.getY() + 2, 3, row.getHeight() - 4);
        // The loaded row needs over 80 % of accent pixels and the "Alpha" row must stay under 20
        // %. The second check is what shows that the accent marks one row and is not drawn beside
        // all of them.
        EXPECT_GT(probes::share(image, onScreen(bar), c.accent, 24), 0.8f);
        const auto* other = findText(*browserIn(*tree), "Alpha");
        ASSERT_NE(other, nullptr);
        const juce::Rectangle<int> otherBar(table.getX(), boundsOf(*other).getY() + 2, 3,
                                            row.getHeight() - 4);
        EXPECT_LT(probes::share(image, onScreen(otherBar), c.accent, 24), 0.2f);

        // "Save Preset" over it: what the user wrote stays in the file and in the browser.
        pickFromPresetMenu(window, *tree, 1);
        const auto file = userPresets().getChildFile(describedName + ".qmp");
        // Read back from the disk, since the browser could show the right texts while the file had
        // lost them.
        const auto saved = juce::parseXML(file);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->getStringAttribute("presetName"), describedName);
        const auto* meta = saved->getChildByName("meta");
        ASSERT_NE(meta, nullptr);
        // The false makes the order of the attributes count as well, so the saved element must
        // list them as the constant does.
        EXPECT_TRUE(meta->isEquivalentTo(juce::parseXML(described).get(), false));
        // Still three files: the save replaced the preset's own file and did not leave a fourth
        // one under a shortened or altered name.
        EXPECT_EQ(userPresets().findChildFiles(juce::File::findFiles, false).size(), 3);
        tree = treeWhere([](const juce::XmlElement& t) { return browserShown(t); });
        ASSERT_NE(tree, nullptr);
        for (const auto* text : {"Ann", "Mine", "Long Release"})
            EXPECT_TRUE(textsOf(*browserIn(*tree)).contains(text)) << text;

        // "Delete Preset": the question says what follows; after OK the row goes while the browser stays
        // open, and the bar names the defaults.
        pickFromPresetMenu(window, *tree, 5);
        std::optional<DesktopWindow> question;
        // The window can exist before it is on the screen, so both are waited for. It is looked up
        // anew in each round, which keeps the handle and the viewable flag current for the capture
        // and the key press.
        for (int waited = 0; waited < 3000 && !(question && question->viewable); waited += 100)
        {
            MessagePump::runFor(100);
            question = findDesktopWindow("Delete Preset?");
        }
        ASSERT_TRUE(question && question->viewable);
        writeGalleryImage("preset_delete_question_" + label, captureWindow(question->handle));
        ASSERT_TRUE(pressKeysIn(question->handle, {"Return"}));
        // The search covers the whole editor and not just the browser, so this waits for the name
        // to leave the preset bar as well as the list.
        tree = treeWhere([](const juce::XmlElement& t)
                         { return browserShown(t) && findText(t, describedName) == nullptr; });
        ASSERT_NE(tree, nullptr);
        EXPECT_FALSE(file.exists());
        EXPECT_TRUE(browserShown(*tree));
        EXPECT_EQ(findText(*tree, describedName), nullptr);
        EXPECT_NE(findText(*browserIn(*tree), "Gamma"), nullptr);
        EXPECT_EQ(presetNameOf(plugin), "Default");

        // Escape, typed after a click into the browser, closes it; one click on "PRESETS" opens it again.
        const auto search = onScreen(boundsOf(*findAll(*browserIn(*tree), "juce::TextEditor")[0]));
        ASSERT_TRUE(clickInWindow(window.nativeHandle(), search.getCentreX(), search.getCentreY()));
        MessagePump::runFor(200);
        ASSERT_TRUE(pressKeys({"Escape"}));
        // Satisfied both by a hidden browser and by one that is no longer in the tree.
        tree = treeWhere([](const juce::XmlElement& t) { return !browserShown(t); });
        ASSERT_NE(tree, nullptr);
        EXPECT_FALSE(browserShown(*tree));
        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
        tree = treeWhere([](const juce::XmlElement& t) { return browserShown(t); });
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(browserShown(*tree));
        writeGalleryImage("preset_browser_reopened_" + label, captureWindow(window.nativeHandle()));
    }
}

// Every preset has its own description, so the text in the pane tells which preset it belongs to.
// The whole test runs at 100 %, which is why tree bounds are used directly as window and picture
// coordinates.
TEST_F(HostEditorPresetBrowser, ThePaneAndTheHighlightFollowSearchesLoadsAndClearsAndTheBarStepsInOneOrder)
{
    writeDarkMode("1");
    userPresets().deleteRecursively();
    ASSERT_TRUE(userPresets().createDirectory());
    zezi::host::PluginHost plugin(vst3Module());
    // The two numbered names separate number order from plain text order. By text the four would
    // run "Koto Loop", "Loop 10", "Loop 5", "Tine Loop", and the step after "Loop 5" would land on
    // "Tine Loop".
    for (const auto& [name, text] : {std::pair<juce::String, juce::String>{"Tine Loop", "Bell tones"},
                                     {"Koto Loop", "Plucked strings"},
                                     {"Loop 5", "Five"},
                                     {"Loop 10", "Ten"}})
        ASSERT_TRUE(writePreset(plugin, name, "<meta description=\"" + text + "\"/>"));
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    auto tree = treeOfWidth(1052);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
    tree = treeWhere([](const juce::XmlElement& t) { return browserShown(t) && findText(t, "Tine Loop"); });
    ASSERT_TRUE(tree != nullptr && browserShown(*tree));
    // A point and not a pointer, so it stays usable after the tree is replaced. The later searches
    // all click here and rely on the box staying in place.
    const auto search = boundsOf(*findAll(*browserIn(*tree), "juce::TextEditor")[0]).getCentre();

    // The description pane's text: the browser's last label holding a description.
    const auto paneShows = [](const juce::XmlElement& t, const juce::String& text)
    {
        // Any text in the browser counts, not just the pane's. That is precise enough because the
        // table has no description column and no preset is named like a description.
        const auto* browser = browserIn(t);
        return browser != nullptr && textsOf(*browser).contains(text);
    };
    const auto searchFor = [&](const std::string& text)
    {
        ASSERT_TRUE(clickInWindow(window.nativeHandle(), search.x, search.y));
        MessagePump::runFor(200);
        // Twelve presses are enough for the longest search in this test, "loop 5" with six
        // characters; a search longer than twelve needs more. An empty text stops after this step
        // and so clears the filter.
        for (int i = 0; i < 12; ++i)
            ASSERT_TRUE(pressKeys({"BackSpace"}));
        if (!text.empty())
        {
            ASSERT_TRUE(typeText(text));
        }
        parkPointer();
        MessagePump::runFor(400);
    };
    // The name must differ from the preset already loaded, or the wait below ends at once and
    // proves nothing. A failed ASSERT leaves only this lambda, not the test.
    const auto loadRow = [&](const juce::String& name)
    {
        // Uses treeUntil because the search before it leaves a blinking caret in the box. The tree
        // is held locally, which keeps the cell valid until its centre has been read.
        auto t =
            treeUntil([&](const juce::XmlElement& e) { return findText(*browserIn(e), name) != nullptr; });
        ASSERT_NE(t, nullptr);
        const auto* cell = findText(*browserIn(*t), name);
        ASSERT_NE(cell, nullptr);
        const auto at = boundsOf(*cell).getCentre();
        ASSERT_TRUE(clickInWindow(window.nativeHandle(), at.x, at.y, 2));
        parkPointer();
        for (int waited = 0; waited < 3000 && presetNameOf(plugin) != name; waited += 100)
            MessagePump::runFor(100);
        ASSERT_EQ(presetNameOf(plugin), name);
    };

    searchFor("tine");
    loadRow("Tine Loop");
    tree = treeUntil([&](const juce::XmlElement& t) { return paneShows(t, "Bell tones"); });
    EXPECT_TRUE(tree != nullptr && paneShows(*tree, "Bell tones"));

    // Another search puts another preset at the same position: loaded, its description shows.
    searchFor("koto");
    loadRow("Koto Loop");
    tree = treeUntil([&](const juce::XmlElement& t) { return paneShows(t, "Plucked strings"); });
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(paneShows(*tree, "Plucked strings"));
    // Checked on the same tree that shows the new text, so a pane that merely added the new
    // description to the old one fails too.
    EXPECT_FALSE(paneShows(*tree, "Bell tones")) << "the pane kept the earlier preset's description";

    // Cleared, the list shows everything: the highlight sits on the loaded preset's row, not on the first.
    searchFor("");
    tree =
        treeUntil([&](const juce::XmlElement& t) { return findText(*browserIn(t), "Koto Loop") != nullptr; });
    ASSERT_NE(tree, nullptr);
    MessagePump::runFor(300);
    const auto image = captureWindow(window.nativeHandle());
    const auto* koto = findText(*browserIn(*tree), "Koto Loop");
    ASSERT_NE(koto, nullptr);
    const auto tables = findAll(*browserIn(*tree), "juce::TableListBox");
    ASSERT_EQ(tables.size(), 1u);
    const auto table = boundsOf(*tables[0]);
    // The selected row's fill, in the dark skin's grey, right of the loaded row's bar.
    const auto rowArea = [&](const juce::XmlElement& cell)
    {
        const auto b = boundsOf(cell);
        return juce::Rectangle<int>(table.getX() + 6, b.getY() + 2, 4, b.getHeight() - 4);
    };
    const juce::Colour selected(0xff858585);
    EXPECT_GT(probes::share(image, rowArea(*koto), selected, 24), 0.6f)
        << "the loaded row is not highlighted";
    // The first check alone would pass if the first row were highlighted along with the loaded
    // one. Counting over all visible rows gives 2 in that case and fails.
    int highlighted = 0;
    for (const auto* label : findAll(*browserIn(*tree), "EditableTextCustomComponent"))
        // One cell a row: the ID column's.
        if (boundsOf(*label).getX() < table.getX() + 20 && label->getBoolAttribute("visible"))
            highlighted += probes::share(image, rowArea(*label), selected, 24) > 0.6f ? 1 : 0;
    EXPECT_EQ(highlighted, 1) << "another row is highlighted too";
    EXPECT_TRUE(paneShows(*tree, "Plucked strings"));

    // The bar steps through its presets in the browser's order: "Loop 10" after "Loop 5".
    searchFor("loop 5");
    loadRow("Loop 5");
    tree = settledTree();
    ASSERT_NE(tree, nullptr);
    const auto* next = findNamed(*tree, "Next Preset");
    ASSERT_NE(next, nullptr);
    const auto at = boundsOf(*next).getCentre();
    ASSERT_TRUE(clickInWindow(window.nativeHandle(), at.x, at.y));
    parkPointer();
    // Ends on the first change of name, whatever the new one is, so a wrong neighbour is reported
    // by its name and not as a timeout.
    for (int waited = 0; waited < 3000 && presetNameOf(plugin) == "Loop 5"; waited += 100)
        MessagePump::runFor(100);
    EXPECT_EQ(presetNameOf(plugin), "Loop 10");
}
// The search bar takes a click anywhere along it up to "EDIT", not only at its left end: the box then has the
// keys, and what is typed filters the list.
TEST_F(HostEditorPresetBrowser, AClickAnywhereAlongTheSearchBarLetsTypingFilterTheList)
{
    writeDarkMode("1");
    for (const double wanted : {1.0, 2.0})
    {
        SCOPED_TRACE(juce::String(juce::roundToInt(wanted * 100)) + " %");
        userPresets().deleteRecursively();
        ASSERT_TRUE(userPresets().createDirectory());
        zezi::host::PluginHost plugin(vst3Module());
        for (const auto* name : {"Alpha", "Gamma"})
            ASSERT_TRUE(writePreset(plugin, name, {}));
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        if (wanted != 1.0)
            hostResize(*window.getEditor(), juce::roundToInt(1052 * wanted), juce::roundToInt(710 * wanted));
        auto tree = treeWhere([&](const juce::XmlElement& t)
                              { return std::abs(t.getDoubleAttribute("scale") - wanted) < 1.0e-3; });
        ASSERT_NE(tree, nullptr);
        const double scale = tree->getDoubleAttribute("scale");
        ASSERT_NEAR(scale, wanted, 1.0e-3);
        // Takes a point in tree coordinates and scales it before rounding. The pause lets the keys
        // move to the clicked component before anything is typed.
        const auto click = [&](juce::Point<int> p)
        {
            const auto at = p.toDouble() * scale;
            ASSERT_TRUE(clickInWindow(window.nativeHandle(), juce::roundToInt(at.x), juce::roundToInt(at.y)));
            MessagePump::runFor(200);
        };
        // Dereferences the browser without a test, so use it only after browserShown or inside
        // treeUntil, which both make sure that the browser is there.
        const auto shows = [](const juce::XmlElement& t, const char* name)
        {
            return findText(*browserIn(t), name) != nullptr;
        };

        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
        tree = treeWhere([&](const juce::XmlElement& t) { return browserShown(t) && shows(t, "Gamma"); });
        ASSERT_TRUE(tree != nullptr && browserShown(*tree));
        const auto* browser = browserIn(*tree);
        const auto panel = boundsOf(*browser);
        const auto tables = findAll(*browser, "juce::TableListBox");
        const auto* edit = findText(*browser, "EDIT");
        ASSERT_TRUE(tables.size() == 1u && edit != nullptr);
        // The bar: the band above the table, from the panel's left edge to "EDIT".
        const int barY = (panel.getY() + boundsOf(*tables[0]).getY()) / 2;
        const int editX = boundsOf(*edit).getX();

        // Three quarters of the way to "EDIT", then 12 pixels short of it. With the panel at 100
        // and "EDIT" at 500 these are x 400 and 488, both far from the left end.
        for (const int x : {panel.getX() + (editX - panel.getX()) * 3 / 4, editX - 12})
        {
            SCOPED_TRACE(juce::String(x - panel.getX()) + " px into the bar");
            // The keys elsewhere first: a click on a preset's name gives them to the list.
            tree = treeUntil([&](const juce::XmlElement& t) { return shows(t, "Alpha"); });
            ASSERT_NE(tree, nullptr);
            click(boundsOf(*findText(*browserIn(*tree), "Alpha")).getCentre());
            click({x, barY});
            ASSERT_TRUE(typeText("gam"));
            parkPointer();
            // "gam" occurs in "Gamma" and not in "Alpha", so "Alpha" leaving the list shows that
            // the typed keys reached the box.
            tree = treeUntil([&](const juce::XmlElement& t) { return !shows(t, "Alpha"); });
            EXPECT_NE(tree, nullptr) << "typing after the click did not filter the list";
            if (tree != nullptr)
            {
                EXPECT_TRUE(shows(*tree, "Gamma"));
            }
            // Takes back the three letters of "gam". The next position begins by waiting for
            // "Alpha", which comes back only when the filter is gone.
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(pressKeys({"BackSpace"}));
        }
    }
}

// With EDIT on, a user preset's Type and Character cells read as editable as its Artist and Bank cells: the
// same fill, and their values in the same ink, in both skins and at both sizes.
TEST_F(HostEditorPresetBrowser, WithEditOnTheTagCellsLookAsEditableAsTheTextCells)
{
    struct Case
    {
        const char* skin;
        double scale;
    };
    for (const auto& c : {Case{"1", 1.0}, Case{"0", 1.0}, Case{"1", 2.0}, Case{"0", 2.0}})
    {
        const auto label = juce::String(c.skin == juce::String("1") ? "dark" : "light") + "_" +
                           juce::String(juce::roundToInt(c.scale * 100));
        SCOPED_TRACE(label);
        userPresets().deleteRecursively();
        ASSERT_TRUE(userPresets().createDirectory());
        writeDarkMode(c.skin);
        zezi::host::PluginHost plugin(vst3Module());
        // This preset has a value in all four compared columns: Ann, Mine, Pad and Long Release.
        // An empty cell would have no ink to measure.
        ASSERT_TRUE(writePreset(plugin, describedName, described));
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        if (c.scale != 1.0)
            hostResize(*window.getEditor(), juce::roundToInt(1052 * c.scale),
                       juce::roundToInt(710 * c.scale));
        auto tree = treeWhere([&](const juce::XmlElement& t)
                              { return std::abs(t.getDoubleAttribute("scale") - c.scale) < 1.0e-3; });
        ASSERT_NE(tree, nullptr);
        const double scale = tree->getDoubleAttribute("scale");
        ASSERT_NEAR(scale, c.scale, 1.0e-3);
        const auto onScreen = [scale](juce::Rectangle<int> r)
        {
            return (r.toDouble() * scale).getSmallestIntegerContainer();
        };
        ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
        tree = treeWhere([](const juce::XmlElement& t)
                         { return browserShown(t) && findText(t, describedName) != nullptr; });
        ASSERT_TRUE(tree != nullptr && browserShown(*tree));
        const auto* edit = findText(*browserIn(*tree), "EDIT");
        ASSERT_NE(edit, nullptr);
        const auto editAt = onScreen(boundsOf(*edit)).getCentre();
        ASSERT_TRUE(clickInWindow(window.nativeHandle(), editAt.x, editAt.y));
        parkPointer();
        // Editing, the tag cells show their boxes.
        const auto boxShown = [](const juce::XmlElement& cell)
        {
            for (const auto* child : cell.getChildWithTagNameIterator("component"))
                if (child->getStringAttribute("class").contains("ComboBox") &&
                    child->getBoolAttribute("visible"))
                    return true;
            return false;
        };
        tree = treeWhere(
            [&](const juce::XmlElement& t)
            {
                const auto* browser = browserIn(t);
                if (browser == nullptr)
                    return false;
                const auto cells = findAll(*browser, "TagColumnCustomComponent");
                return !cells.empty() && boxShown(*cells[0]);
            });
        ASSERT_NE(tree, nullptr);
        MessagePump::runFor(300);
        const auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        writeGalleryImage("preset_browser_editing_" + label, image);

        // The preset's cell in each column: the cell component of its row whose middle lies in the column.
        const auto* browser = browserIn(*tree);
        const auto* name = findText(*browser, describedName);
        ASSERT_NE(name, nullptr);
        // Bounds by column title, in tree coordinates. Cells do not name their column, so the link
        // is made by position: in a column at x 300 that is 90 wide, a cell whose centre is at 345
        // belongs to it.
        std::map<juce::String, juce::Rectangle<int>> cells;
        std::function<void(const juce::XmlElement&)> walk = [&](const juce::XmlElement& e)
        {
            for (const auto* column : e.getChildWithTagNameIterator("column"))
            {
                const juce::Range<int> span(column->getIntAttribute("x"),
                                            column->getIntAttribute("x") + column->getIntAttribute("width"));
                // The preset's row is recognised by an equal vertical centre with its name cell.
                // The other rows have the same kinds of cell in the same columns and are told
                // apart by this alone.
                for (const auto* kind : {"EditableTextCustomComponent", "TagColumnCustomComponent"})
                    for (const auto* cell : findAll(*browser, kind))
                        if (cell->getBoolAttribute("visible") &&
                            span.contains(boundsOf(*cell).getCentreX()) &&
                            boundsOf(*cell).getCentreY() == boundsOf(*name).getCentreY())
                            cells[column->getStringAttribute("title")] = boundsOf(*cell);
            }
            for (const auto* child : e.getChildWithTagNameIterator("component"))
                walk(*child);
        };
        walk(*browser);
        // A strip at the cell's right end, right of every value, and the whole cell, on the screen.
        const auto fillStrip = [&](const juce::String& column)
        {
            // Indexing the map with an unknown title would add an empty rectangle and probe
            // nothing useful, so the count check further down has to come before the first use of
            // these lambdas.
            const auto cell = cells[column];
            return onScreen({cell.getRight() - 12, cell.getY() + 4, 8, cell.getHeight() - 8});
        };
        // How far the cell's most distant pixel lies from its fill: its text's ink against the fill.
        const auto ink = [&](const juce::String& column)
        {
            const auto fill = probes::average(image, fillStrip(column));
            // One pixel is taken off all round so that an outline of the cell is not mistaken for
            // text.
            const auto area = onScreen(cells[column]).reduced(1);
            int most = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto p = image.getPixelAt(x, y);
                    // The distance is the sum over the three channels, from 0 to 765. A fill of
                    // 40, 40, 40 with ink of 200, 200, 200 gives 480.
                    most = std::max(most, std::abs(p.getRed() - fill.getRed()) +
                                              std::abs(p.getGreen() - fill.getGreen()) +
                                              std::abs(p.getBlue() - fill.getBlue()));
                }
            return most;
        };
        for (const auto* column : {"Artist", "Bank", "Type", "Character"})
            ASSERT_EQ(cells.count(column), 1u) << column;
        const auto editableFill = probes::average(image, fillStrip("Artist"));
        // The panel's own fill is not the editable one.
        const auto panel =
            onScreen({boundsOf(*browser).getRight() - 30, boundsOf(*browser).getBottom() - 30, 8, 8});
        // Guards the comparison below. If the Artist cell had just the panel's own colour, the
        // other cells would match it even with no editable fill drawn at all.
        EXPECT_LT(probes::share(image, panel, editableFill, 6), 0.5f);
        const int textInk = ink("Artist");
        for (const auto* column : {"Bank", "Type", "Character"})
        {
            SCOPED_TRACE(column);
            // A tolerance of 6 is much tighter than the 24 used for the row markers, since a
            // slightly different fill is exactly what this has to catch.
            EXPECT_GT(probes::share(image, fillStrip(column), editableFill, 6), 0.9f)
                << "the cell does not show the editable fill";
            // The value has to reach more than 70 % of the Artist text's contrast: if that is 480,
            // anything up to 336 fails.
            EXPECT_GT(ink(column), textInk * 7 / 10) << "its value hardly shows";
        }
    }
}

// An Artist cell edited where its file cannot take the text: a preset whose descriptions are not UTF-8
// (writing it back would lose that text) and one on a full disk. The file stays byte for byte, the alert
// says why, and the cell shows what the file holds.
TEST_F(HostEditorPresetBrowser, AnArtistEditThatCannotBeWrittenIsToldAndTheCellShowsWhatTheFileHolds)
{
    writeDarkMode("1");
    userPresets().deleteRecursively();
    ASSERT_TRUE(userPresets().createDirectory());
    zezi::host::PluginHost plugin(vst3Module());
    ASSERT_TRUE(writePreset(plugin, "Full Disk", "<meta artist=\"Ann\"/>"));
    ASSERT_TRUE(writePreset(plugin, "Latin", "<meta artist=\"Ren\"/>"));
    // The artist as an older program wrote it, in Latin-1.
    const auto latin = userPresets().getChildFile("Latin.qmp");
    auto bytes = latin.loadFileAsString().toStdString();
    const auto at = bytes.find("artist=\"Ren\"");
    ASSERT_NE(at, std::string::npos);
    // The search text up to its first quote is 8 characters and "Ren" is 3 more, so 11 is the
    // closing quote and the byte lands right after the "n". A lone 0xe9 followed by a quote is not
    // valid UTF-8.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at + 11), '\xe9');
    // Written as raw bytes, because going through a juce::String would encode the character as
    // UTF-8 again and undo the point of the file.
    ASSERT_TRUE(latin.replaceWithData(bytes.data(), bytes.size()));

    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    auto tree = treeOfWidth(1052);
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(clickText(window, *tree, "PRESETS"));
    tree = treeWhere([](const juce::XmlElement& t) { return browserShown(t) && findText(t, "Latin"); });
    ASSERT_TRUE(tree != nullptr && browserShown(*tree));
    const auto* edit = findText(*browserIn(*tree), "EDIT");
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(
        clickInWindow(window.nativeHandle(), boundsOf(*edit).getCentreX(), boundsOf(*edit).getCentreY()));
    parkPointer();

    // The text cell of a preset's row in the Artist column.
    const auto artistCell = [](const juce::XmlElement& t,
                               const juce::String& preset) -> const juce::XmlElement*
    {
        const auto* browser = browserIn(t);
        const auto* name = browser != nullptr ? findText(*browser, preset) : nullptr;
        // Null stands for a row that is not on show, which lets the waits below use this lambda as
        // their condition. A result points into the tree passed in and lives no longer than that
        // tree.
        if (name == nullptr)
            return nullptr;
        const juce::XmlElement* found = nullptr;
        std::function<void(const juce::XmlElement&)> walk = [&](const juce::XmlElement& e)
        {
            for (const auto* column : e.getChildWithTagNameIterator("column"))
                if (column->getStringAttribute("title") == "Artist")
                {
                    const juce::Range<int> span(column->getIntAttribute("x"),
                                                column->getIntAttribute("x") +
                                                    column->getIntAttribute("width"));
                    for (const auto* cell : findAll(*browser, "EditableTextCustomComponent"))
                        if (cell->getBoolAttribute("visible") &&
                            span.contains(boundsOf(*cell).getCentreX()) &&
                            boundsOf(*cell).getCentreY() == boundsOf(*name).getCentreY())
                            found = cell;
                }
            for (const auto* child : e.getChildWithTagNameIterator("component"))
                walk(*child);
        };
        walk(*browser);
        return found;
    };

    struct Case
    {
        const char* what;
        const char* preset;
        // What the cell shows both before the edit and after the failure. For the Latin-1 file it
        // is "Ren" followed by U+FFFD, the replacement character, since the stray byte cannot be
        // shown as it is.
        juce::String shown;
        bool fullDisk;
        // A part of the alert's text that differs between the two cases, so an alert giving the
        // wrong cause fails. "No space left on device" is the system's own wording.
        const char* reason;
    } cases[] = {
        {"not UTF-8", "Latin", juce::CharPointer_UTF8("Ren\xef\xbf\xbd"), false, "not UTF-8"},
        {"full disk", "Full Disk", "Ann", true, "No space left on device"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto file = userPresets().getChildFile(juce::String(c.preset) + ".qmp");
        juce::MemoryBlock before;
        ASSERT_TRUE(file.loadFileAsData(before));
        tree = treeWhere([&](const juce::XmlElement& t) { return artistCell(t, c.preset) != nullptr; });
        ASSERT_NE(tree, nullptr);
        const auto* cell = artistCell(*tree, c.preset);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->getStringAttribute("text"), c.shown);
        const auto cellAt = boundsOf(*cell).getCentre();
        {
            // Empty in the first case. In the second it is alive from before the click until the
            // end of this block, so it covers the edit and the alert and is gone before the file
            // is read again.
            std::optional<zezi::files::FullDisk> full;
            if (c.fullDisk)
                full.emplace(userPresets(), 0);
            ASSERT_TRUE(clickInWindow(window.nativeHandle(), cellAt.x, cellAt.y));
            MessagePump::runFor(400);
            ASSERT_TRUE(typeLine("Cleo"));
            parkPointer();
            std::optional<DesktopWindow> alert;
            for (int waited = 0; waited < 3000 && !alert; waited += 100)
            {
                MessagePump::runFor(100);
                alert = findShownDesktopWindow("Preset Not Saved");
            }
            EXPECT_TRUE(alert.has_value()) << "the edit was not written, and nothing said so";
            if (alert)
            {
                // The window's title is the same for both cases, so the preset's name and the
                // reason are read from the alert text listed in the tree.
                tree = treeWhere([](const juce::XmlElement& t)
                                 { return t.getStringAttribute("alerts").contains("Preset Not Saved"); });
                const auto alerts = tree != nullptr ? tree->getStringAttribute("alerts") : juce::String();
                EXPECT_TRUE(alerts.contains("'" + juce::String(c.preset) + "' could not be written"))
                    << alerts;
                EXPECT_TRUE(alerts.contains(c.reason)) << alerts;
                MessagePump::runFor(300);
                writeGalleryImage("preset_browser_not_written_" +
                                      juce::String(c.fullDisk ? "full_disk" : "not_utf8"),
                                  captureWindow(alert->handle));
                ASSERT_TRUE(pressKeysIn(alert->handle, {"Return"}));
                // Waits for the alert to go. Both cases look for the same title, and one still
                // open would be taken for the next case's alert.
                for (int waited = 0; waited < 3000 && findShownDesktopWindow("Preset Not Saved");
                     waited += 100)
                    MessagePump::runFor(100);
            }
        }
        juce::MemoryBlock after;
        ASSERT_TRUE(file.loadFileAsData(after));
        // Compares raw bytes and length, so even a rewrite with the same meaning, such as other
        // spacing or encoding, counts as written.
        EXPECT_TRUE(after == before) << "the preset was written";
        // The typed "Cleo" may still be in the cell when the alert closes, so this waits for the
        // earlier text to come back.
        tree = treeWhere(
            [&](const juce::XmlElement& t)
            {
                const auto* shown = artistCell(t, c.preset);
                return shown != nullptr && shown->getStringAttribute("text") == c.shown;
            });
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(artistCell(*tree, c.preset), nullptr);
        EXPECT_EQ(artistCell(*tree, c.preset)->getStringAttribute("text"), c.shown)
            << "the cell shows text the file does not hold";
    }
}
} // namespace
} // namespace zezi::e2e
