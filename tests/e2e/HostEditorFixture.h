#pragma once

// What the editor window tests share: a host window around the real module's editor, the component tree the
// plug-in reports, and the host-side resizing and option files.
#include "DesktopWindows.h"
#include "MessagePump.h"
#include "PluginFixture.h"
#include "PointerClick.h"
#include "WindowCapture.h"
#include "support/FullDisk.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace zezi::e2e
{
using zezi::host::MessagePump;

// The dark skin's background.
inline const juce::Colour editorBackground(0xff000000);

inline bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

inline juce::Rectangle<int> boundsOf(const juce::XmlElement& e)
{
    return {e.getIntAttribute("x"), e.getIntAttribute("y"), e.getIntAttribute("width"),
            e.getIntAttribute("height")};
}

inline void collect(const juce::XmlElement& e, const juce::String& className,
                    std::vector<const juce::XmlElement*>& out)
{
    if (e.getStringAttribute("class") == className)
        out.push_back(&e);
    for (const auto* child : e.getChildIterator())
        collect(*child, className, out);
}

inline std::vector<const juce::XmlElement*> findAll(const juce::XmlElement& root,
                                                    const juce::String& className)
{
    std::vector<const juce::XmlElement*> out;
    collect(root, className, out);
    return out;
}

inline const juce::XmlElement* findNamed(const juce::XmlElement& root, const juce::String& name)
{
    if (root.getStringAttribute("name") == name)
        return &root;
    for (const auto* child : root.getChildIterator())
        if (const auto* found = findNamed(*child, name))
            return found;
    return nullptr;
}

// The front-most child in a tree that is not the editor's tooltip window (which stays in front of all).
inline const juce::XmlElement* frontMostChild(const juce::XmlElement& tree)
{
    for (int i = tree.getNumChildElements(); --i >= 0;)
        if (const auto* child = tree.getChildElement(i);
            child->getStringAttribute("class") != "QMTooltipWindow")
            return child;
    return nullptr;
}

// The title a frame's controller shows: the first non-empty label text below the frame.
inline juce::String titleOf(const juce::XmlElement& frame)
{
    for (const auto* label : findAll(frame, "juce::Label"))
        if (label->getStringAttribute("text").isNotEmpty())
            return label->getStringAttribute("text");
    return {};
}

// The first visible component showing this text (a button's or a label's), or null.
inline const juce::XmlElement* findText(const juce::XmlElement& tree, const juce::String& text)
{
    if (tree.getStringAttribute("text") == text && tree.getBoolAttribute("visible"))
        return &tree;
    for (const auto* child : tree.getChildIterator())
        if (const auto* found = findText(*child, text))
            return found;
    return nullptr;
}

// Every text the visible components show.
inline juce::StringArray textsOf(const juce::XmlElement& tree)
{
    juce::StringArray texts;
    std::function<void(const juce::XmlElement&)> walk = [&](const juce::XmlElement& e)
    {
        if (e.hasAttribute("text") && e.getBoolAttribute("visible"))
            texts.add(e.getStringAttribute("text"));
        for (auto* child : e.getChildIterator())
            walk(*child);
    };
    walk(tree);
    return texts;
}

// A top-level host window holding the plug-in's editor, as a DAW's plug-in window does; with a host scale,
// the host gives it to the editor before the window shows, as a DAW with a scaled interface does.
class EditorWindow
{
public:
    explicit EditorWindow(juce::AudioPluginInstance& plugin, float hostScale = 1.0f)
        : editor(plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        if (hostScale != 1.0f)
            editor->setScaleFactor(hostScale);
        window.setOpaque(true);
        window.setSize(editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible(*editor);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    ~EditorWindow()
    {
        // A click may have given the embedded editor the keyboard focus: it goes while the window still has
        // its peer.
        juce::Component::unfocusAllComponents();
        window.removeFromDesktop();
        if (editor != nullptr)
            window.removeChildComponent(editor.get());
        editor.reset();
        MessagePump::runFor(100);
    }

    juce::AudioProcessorEditor* getEditor() const { return editor.get(); }
    void* nativeHandle() const
    {
        return window.getPeer() != nullptr ? window.getPeer()->getNativeHandle() : nullptr;
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::Component window;
};

// The window's picture once `capturesNeeded` captures in a row, a quarter second apart, each agree with the
// one before within a level (or the last picture after `tries` captures); invalid when a capture fails. A
// display still settling (the filter's response, a falling meter) keeps it waiting.
inline juce::Image stillPicture(const EditorWindow& window, int capturesNeeded = 1, int tries = 20)
{
    auto picture = captureWindow(window.nativeHandle());
    int still = 0;
    for (int t = 0; t < tries && picture.isValid() && still < capturesNeeded; ++t)
    {
        MessagePump::runFor(250);
        auto again = captureWindow(window.nativeHandle());
        still = again.isValid() && differingPixels(picture, again, 1) == 0 ? still + 1 : 0;
        picture = again;
    }
    return picture;
}

class HostEditor : public PluginFixture
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "needs an X display (the gui tests run under xvfb-run)";
        // A pointer left over a control by an earlier test's click would raise a tooltip window, and a
        // window capture returns the area that window covers as undefined (black) pixels.
        parkPointer();
        // One file per process: test runs of other builds may share the scratch folder.
        treeFile = tempFile("editor-tree.xml");
        treeFile.deleteFile();
        setenv("ZEZI_EDITOR_TREE_FILE", treeFile.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        unsetenv("ZEZI_EDITOR_TREE_FILE");
        PluginFixture::TearDown();
    }

    // Runs the message loop until the plug-in has reported a tree that stays the same for a while.
    std::unique_ptr<juce::XmlElement> settledTree(int timeoutMs = 10000)
    {
        juce::String last;
        int stableFor = 0;
        for (int waited = 0; waited < timeoutMs; waited += 100)
        {
            MessagePump::runFor(100);
            const auto text = treeFile.loadFileAsString();
            stableFor = text.isNotEmpty() && text == last ? stableFor + 100 : 0;
            last = text;
            if (stableFor >= 600)
                return juce::parseXML(text);
        }
        return nullptr;
    }

    // The tree once the plug-in reports the given panel width.
    std::unique_ptr<juce::XmlElement> treeOfWidth(int width, int timeoutMs = 10000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 500)
        {
            auto tree = settledTree(2000);
            if (tree != nullptr && tree->getIntAttribute("width") == width)
                return tree;
        }
        return nullptr;
    }

    // Pages the modulation row to its end by clicking the right end of its scroll bar, as a user finds the
    // frames and the add button beyond the window's edge. Returns the tree showing the row at its end.
    // `scale` is the panel's scale in the window.
    std::unique_ptr<juce::XmlElement> scrollModulationRowToEnd(const EditorWindow& window, double scale = 1.0)
    {
        auto tree = settledTree();
        if (tree == nullptr)
            return nullptr;
        const auto rows = findAll(*tree, "ModulationManager");
        if (rows.size() != 1)
            return nullptr;
        for (const auto* bar : findAll(*rows[0], "juce::ScrollBar"))
        {
            const auto b = boundsOf(*bar);
            if (!bar->getBoolAttribute("visible") || b.getWidth() <= b.getHeight())
                continue;
            for (int page = 0; page < 8; ++page)
            {
                if (!clickInWindow(window.nativeHandle(), juce::roundToInt((b.getRight() - 2) * scale),
                                   juce::roundToInt(b.getCentreY() * scale)))
                    return nullptr;
                MessagePump::runFor(100);
            }
            parkPointer();
            return settledTree();
        }
        return nullptr;
    }

    // Opens the options popup with a click on the preset bar's first button; none when it does not show.
    std::optional<DesktopWindow> openOptionsPopup(const EditorWindow& window)
    {
        const auto tree = settledTree();
        const auto bars =
            tree != nullptr ? findAll(*tree, "QMPresetMenu") : std::vector<const juce::XmlElement*>{};
        if (bars.size() != 1)
            return std::nullopt;
        // The options button is the preset bar's first, (0, 0, 32, 32) inside it.
        const auto button = boundsOf(*bars[0]).getTopLeft() + juce::Point<int>(16, 16);
        std::optional<DesktopWindow> popup;
        // A window that just came to the front may take its first click for itself.
        for (int tries = 0; tries < 3 && !(popup && popup->viewable); ++tries)
        {
            if (!clickInWindow(window.nativeHandle(), button.x, button.y))
                return std::nullopt;
            parkPointer();
            for (int waited = 0; waited < 2000 && !(popup && popup->viewable); waited += 100)
            {
                MessagePump::runFor(100);
                popup = findShownDesktopWindow("menu");
            }
        }
        return popup && popup->viewable ? popup : std::nullopt;
    }

    // Closes a popup that stays open for more choices with clicks on the editor's logo; false when it
    // stays.
    static bool closePopupByTheLogo(const EditorWindow& window)
    {
        for (int tries = 0; tries < 3 && findShownDesktopWindow("menu"); ++tries)
        {
            clickInWindow(window.nativeHandle(), 60, 25);
            parkPointer();
            MessagePump::runFor(500);
        }
        return !findShownDesktopWindow("menu");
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

    // Clicks the middle of a component of the tree, at the panel's scale in the window, and waits for the
    // menu window it opens; none when no menu shows within 3 s.
    static std::optional<DesktopWindow> openMenuOf(const EditorWindow& window, const juce::XmlElement& tree,
                                                   const juce::XmlElement& control)
    {
        const auto at = boundsOf(control).getCentre().toDouble() * tree.getDoubleAttribute("scale", 1.0);
        if (!clickInWindow(window.nativeHandle(), juce::roundToInt(at.x), juce::roundToInt(at.y)))
            return std::nullopt;
        std::optional<DesktopWindow> menu;
        for (int waited = 0; waited < 3000 && !(menu && menu->viewable); waited += 100)
        {
            MessagePump::runFor(100);
            menu = findDesktopWindow("menu");
        }
        return menu && menu->viewable ? menu : std::nullopt;
    }

    // Opens the tunings menu with a click on the tuning's name and picks, with the keys, the file at this
    // place of "User Tunings" (with no factory tunings, the submenu after "Reset to Defaults").
    void pickUserTuning(const EditorWindow& window, int place)
    {
        const auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        const auto* label = findNamed(*tree, "Tuning Name");
        ASSERT_NE(label, nullptr);
        const auto menu = openMenuOf(window, *tree, *label);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(pressKeysIn(menu->handle, {"Down", "Down", "Right"}));
        MessagePump::runFor(200);
        for (int i = 0; i < place; ++i)
            ASSERT_TRUE(pressKeys({"Down"}));
        ASSERT_TRUE(pressKeys({"Return"}));
        parkPointer();
        MessagePump::runFor(300);
    }

    // After a save the full disk refused: the file holds `kept` byte for byte with nothing half-written
    // beside it, and the plug-in's alert names the preset and the system's reason. Closes the alert; false
    // when none showed.
    bool expectSaveRefused(const juce::File& file, const juce::MemoryBlock& kept)
    {
        const juce::String title = "Preset Not Saved";
        std::optional<DesktopWindow> alert;
        for (int waited = 0; waited < 3000 && !alert; waited += 100)
        {
            MessagePump::runFor(100);
            alert = findShownDesktopWindow(title);
        }
        EXPECT_TRUE(alert.has_value()) << "the failure was not reported";
        EXPECT_GT(zezi::files::FullDisk::writesRefused(), 0) << "the disk never filled";
        juce::MemoryBlock after;
        EXPECT_TRUE(file.loadFileAsData(after));
        EXPECT_TRUE(after == kept) << "the preset was cut to " << after.getSize() << " bytes";
        EXPECT_EQ(file.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "*"), 1)
            << "nothing half-written is left beside it";
        if (!alert)
            return false;
        const auto tree = treeWhere([&](const juce::XmlElement& t)
                                    { return t.getStringAttribute("alerts").contains(title); });
        const auto alerts = tree != nullptr ? tree->getStringAttribute("alerts") : juce::String();
        EXPECT_TRUE(alerts.contains("'" + file.getFileNameWithoutExtension() + "' could not be written"))
            << alerts;
        EXPECT_TRUE(alerts.contains("No space left on device")) << alerts;
        EXPECT_TRUE(pressKeysIn(alert->handle, {"Return"}));
        for (int waited = 0; waited < 3000 && findShownDesktopWindow(title); waited += 100)
            MessagePump::runFor(100);
        return true;
    }

    // Clicks the middle of the first visible component with this text, at the panel's scale in the window;
    // false when there is none.
    static bool clickText(const EditorWindow& window, const juce::XmlElement& tree, const juce::String& text)
    {
        const auto* found = findText(tree, text);
        if (found == nullptr)
            return false;
        const auto at = boundsOf(*found).getCentre().toDouble() * tree.getDoubleAttribute("scale", 1.0);
        const bool clicked =
            clickInWindow(window.nativeHandle(), juce::roundToInt(at.x), juce::roundToInt(at.y));
        parkPointer();
        return clicked;
    }

    juce::File treeFile;
};

// An editor test that starts and ends without user presets.
class HostEditorWithUserPresets : public HostEditor
{
protected:
    static juce::File userPresets()
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("Rerazozed/ZEZI/Presets");
    }

    void SetUp() override
    {
        HostEditor::SetUp();
        userPresets().deleteRecursively();
    }

    void TearDown() override
    {
        userPresets().deleteRecursively();
        HostEditor::TearDown();
    }
};

// The options file the plug-in reads its default window size from.
inline juce::File optionsFile()
{
    return PluginFixture::optionsFile();
}

// Writes an option into the options file the plug-in reloads when a window opens; an empty text removes it.
inline void writeOption(const juce::String& key, const juce::String& value)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile file(optionsFile(), o);
    if (value.isEmpty())
        file.removeValue(key);
    else
        file.setValue(key, value);
    file.saveIfNeeded();
}

// The skin option; an empty text removes it.
inline void writeDarkMode(const juce::String& value)
{
    writeOption("DarkMode", value);
}

// Writes (or, with 0 x 0, clears) the default size that "Save Size as Default" stores.
inline void writeDefaultSize(int width, int height)
{
    juce::PropertiesFile::Options o;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile file(optionsFile(), o);
    file.setValue("DefaultWidth", width);
    file.setValue("DefaultHeight", height);
    file.saveIfNeeded();
}

// Gives the plug-in a state whose stored window size is the given one.
inline void restoreWindowSize(zezi::host::PluginHost& plugin, int width, int height)
{
    auto state = plugin.saveState();
    ASSERT_NE(state, nullptr);
    state->setAttribute("pluginWindowWidth", width);
    state->setAttribute("pluginWindowHeight", height);
    plugin.loadStateAndSettle(*state);
}

// Resizes the host's editor as a DAW does when the user drags its window.
inline void hostResize(juce::AudioProcessorEditor& editor, int width, int height)
{
    if (auto* top = editor.getTopLevelComponent(); top != nullptr && top != &editor)
        top->setSize(width, height);
    editor.setSize(width, height);
    // Until the plug-in's answer has settled (a loaded machine takes longer).
    auto last = editor.getBounds();
    for (int waited = 0, stable = 0; waited < 3000 && stable < 300; waited += 100)
    {
        MessagePump::runFor(100);
        stable = editor.getBounds() == last ? stable + 100 : 0;
        last = editor.getBounds();
    }
    if (auto* top = editor.getTopLevelComponent(); top != nullptr && top != &editor)
        top->setSize(editor.getWidth(), editor.getHeight());
}
} // namespace zezi::e2e
