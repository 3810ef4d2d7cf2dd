// The preset browser as a musician uses it in the real editor, at 100 % and 200 % and in both skins: its
// columns fit, a double-click loads a preset and marks its row, "Save Preset" over it keeps what the user
// wrote about it, "Delete Preset" takes its row away while the browser stays open, and Escape closes it.
#include "DesktopWindows.h"
#include "HostEditorFixture.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

namespace zezi::e2e
{
namespace
{
const juce::String describedName = "Beta v1.2";
const juce::String described = "<meta artist=\"Ann\" bank=\"Mine\" tag=\"Pad\" character=\"Long Release\" "
                               "description=\"Soft and slow\"/>";

class HostEditorPresetBrowser : public HostEditorWithUserPresets
{
protected:
    void TearDown() override
    {
        writeDarkMode("1");
        HostEditorWithUserPresets::TearDown();
    }

    // A preset of the plug-in's present sound under a name, with the browser's descriptions when given.
    static bool writePreset(zezi::host::PluginHost& plugin, const juce::String& name,
                            const juce::String& meta)
    {
        auto state = plugin.saveState();
        if (state == nullptr)
            return false;
        state->setAttribute("presetName", name);
        if (meta.isNotEmpty())
            state->addChildElement(juce::parseXML(meta).release());
        return state->writeTo(userPresets().getChildFile(name + ".qmp"));
    }

    // The tree once it passes a check (or the last one seen).
    std::unique_ptr<juce::XmlElement> treeWhere(const std::function<bool(const juce::XmlElement&)>& check)
    {
        std::unique_ptr<juce::XmlElement> tree;
        for (int tries = 0; tries < 8; ++tries)
        {
            tree = settledTree(3000);
            if (tree != nullptr && check(*tree))
                break;
        }
        return tree;
    }

    static const juce::XmlElement* browserIn(const juce::XmlElement& tree)
    {
        const auto found = findAll(tree, "QMPresetBrowser");
        return found.size() == 1 ? found[0] : nullptr;
    }

    static bool browserShown(const juce::XmlElement& tree)
    {
        const auto* browser = browserIn(tree);
        return browser != nullptr && browser->getBoolAttribute("visible");
    }

    static juce::String presetNameOf(zezi::host::PluginHost& plugin)
    {
        const auto state = plugin.saveState();
        return state != nullptr ? state->getStringAttribute("presetName") : juce::String();
    }

    // Opens the menu of the preset bar's name and picks its item at this place (1 "Save Preset").
    static void pickFromPresetMenu(const EditorWindow& window, const juce::XmlElement& tree, int item)
    {
        const auto bar = findAll(tree, "QMPresetMenu");
        ASSERT_EQ(bar.size(), 1u);
        const auto menu = openMenuOf(window, tree, *bar[0]);
        ASSERT_TRUE(menu);
        for (int i = 0; i < item; ++i)
            ASSERT_TRUE(pressKeysIn(menu->handle, {"Down"}));
        ASSERT_TRUE(pressKeysIn(menu->handle, {"Return"}));
        parkPointer();
        MessagePump::runFor(300);
    }
};

TEST_F(HostEditorPresetBrowser, FitsMarksTheLoadedPresetFollowsSavesAndDeletesAndClosesOnEscape)
{
    struct Case
    {
        const char* skin;
        double scale;
        juce::Colour accent;
    };
    for (const auto& c : {Case{"1", 1.0, juce::Colour(0xffecc63b)}, Case{"0", 1.0, juce::Colour(0xff393939)},
                          Case{"1", 2.0, juce::Colour(0xffecc63b)}, Case{"0", 2.0, juce::Colour(0xff393939)}})
    {
        const auto label = juce::String(c.skin == juce::String("1") ? "dark" : "light") + "_" +
                           juce::String(juce::roundToInt(c.scale * 100));
        SCOPED_TRACE(label);
        userPresets().deleteRecursively();
        ASSERT_TRUE(userPresets().createDirectory());
        writeDarkMode(c.skin);
        zezi::host::PluginHost plugin(vst3Module());
        for (const auto& name : {juce::String("Alpha"), describedName, juce::String("Gamma")})
            ASSERT_TRUE(writePreset(plugin, name, name == describedName ? described : juce::String()));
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
        const auto* browser = browserIn(*tree);

        // Every column inside the table, side by side, each wide enough for its title beside the sort
        // arrow; the name does not take half of it.
        const auto tables = findAll(*browser, "juce::TableListBox");
        // The table's header: the component whose columns the tree lists.
        std::vector<const juce::XmlElement*> headers;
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
        int x = header.getX();
        for (const auto* column : headers[0]->getChildWithTagNameIterator("column"))
        {
            const auto title = column->getStringAttribute("title");
            SCOPED_TRACE(title);
            titles.add(title);
            const int width = column->getIntAttribute("width");
            EXPECT_EQ(column->getIntAttribute("x"), x);
            EXPECT_GE(width, column->getDoubleAttribute("textWidth") + 8 + header.getHeight() / 2);
            if (title == "Name")
            {
                EXPECT_LT(width, table.getWidth() * 2 / 5);
            }
            x += width;
        }
        EXPECT_EQ(titles.joinIntoString(","), "ID,Name,Artist,Bank,Type,Character");
        // Room is left for the vertical scroll bar, so a long list needs no horizontal one.
        for (const auto* scrollBar : findAll(*tables[0], "juce::ScrollBar"))
            if (boundsOf(*scrollBar).getHeight() > boundsOf(*scrollBar).getWidth())
                EXPECT_LE(x, table.getRight() - boundsOf(*scrollBar).getWidth());
        EXPECT_LE(x, table.getRight());

        // A double-click on a name loads that preset and marks its row with the skin's accent.
        const auto* nameCell = findText(*browser, describedName);
        ASSERT_NE(nameCell, nullptr);
        const auto row = boundsOf(*nameCell);
        const auto centre = row.getCentre().toDouble() * scale;
        ASSERT_TRUE(
            clickInWindow(window.nativeHandle(), juce::roundToInt(centre.x), juce::roundToInt(centre.y), 2));
        parkPointer();
        for (int waited = 0; waited < 3000 && presetNameOf(plugin) != describedName; waited += 100)
            MessagePump::runFor(100);
        EXPECT_EQ(presetNameOf(plugin), describedName);
        tree = treeWhere([](const juce::XmlElement& t)
                         { return findText(*findAll(t, "QMPresetMenu")[0], describedName) != nullptr; });
        ASSERT_NE(tree, nullptr);
        MessagePump::runFor(300);
        auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        writeGalleryImage("preset_browser_loaded_" + label, image);
        const juce::Rectangle<int> bar(table.getX(), row.getY() + 2, 3, row.getHeight() - 4);
        EXPECT_GT(probes::share(image, onScreen(bar), c.accent, 24), 0.8f);
        const auto* other = findText(*browserIn(*tree), "Alpha");
        ASSERT_NE(other, nullptr);
        const juce::Rectangle<int> otherBar(table.getX(), boundsOf(*other).getY() + 2, 3,
                                            row.getHeight() - 4);
        EXPECT_LT(probes::share(image, onScreen(otherBar), c.accent, 24), 0.2f);

        // "Save Preset" over it: what the user wrote stays in the file and in the browser.
        pickFromPresetMenu(window, *tree, 1);
        const auto file = userPresets().getChildFile(describedName + ".qmp");
        const auto saved = juce::parseXML(file);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->getStringAttribute("presetName"), describedName);
        const auto* meta = saved->getChildByName("meta");
        ASSERT_NE(meta, nullptr);
        EXPECT_TRUE(meta->isEquivalentTo(juce::parseXML(described).get(), false));
        EXPECT_EQ(userPresets().findChildFiles(juce::File::findFiles, false).size(), 3);
        tree = treeWhere([](const juce::XmlElement& t) { return browserShown(t); });
        ASSERT_NE(tree, nullptr);
        for (const auto* text : {"Ann", "Mine", "Long Release"})
            EXPECT_TRUE(textsOf(*browserIn(*tree)).contains(text)) << text;

        // "Delete Preset": the question says what follows; after OK the row goes while the browser stays
        // open, and the bar names the defaults.
        pickFromPresetMenu(window, *tree, 5);
        std::optional<DesktopWindow> question;
        for (int waited = 0; waited < 3000 && !(question && question->viewable); waited += 100)
        {
            MessagePump::runFor(100);
            question = findDesktopWindow("Delete Preset?");
        }
        ASSERT_TRUE(question && question->viewable);
        writeGalleryImage("preset_delete_question_" + label, captureWindow(question->handle));
        ASSERT_TRUE(pressKeysIn(question->handle, {"Return"}));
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
} // namespace
} // namespace zezi::e2e
