// The editor as a DAW shows it: the real module's editor in a host window on a (virtual) X display. The
// plug-in reports the component tree it shows; the window's pixels are grabbed from the display.
#include "MessagePump.h"
#include "PluginFixture.h"
#include "WindowCapture.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace zezi::e2e
{
namespace
{
using zezi::host::MessagePump;

const juce::Colour editorBackground(0xff222222);

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != 0;
}

juce::Rectangle<int> boundsOf(const juce::XmlElement& e)
{
    return {e.getIntAttribute("x"), e.getIntAttribute("y"), e.getIntAttribute("width"),
            e.getIntAttribute("height")};
}

void collect(const juce::XmlElement& e, const juce::String& className,
             std::vector<const juce::XmlElement*>& out)
{
    if (e.getStringAttribute("class") == className)
        out.push_back(&e);
    for (const auto* child : e.getChildIterator())
        collect(*child, className, out);
}

std::vector<const juce::XmlElement*> findAll(const juce::XmlElement& root, const juce::String& className)
{
    std::vector<const juce::XmlElement*> out;
    collect(root, className, out);
    return out;
}

const juce::XmlElement* findNamed(const juce::XmlElement& root, const juce::String& name)
{
    if (root.getStringAttribute("name") == name)
        return &root;
    for (const auto* child : root.getChildIterator())
        if (const auto* found = findNamed(*child, name))
            return found;
    return nullptr;
}

// The title a frame's controller shows: the first non-empty label text below the frame.
juce::String titleOf(const juce::XmlElement& frame)
{
    for (const auto* label : findAll(frame, "juce::Label"))
        if (label->getStringAttribute("text").isNotEmpty())
            return label->getStringAttribute("text");
    return {};
}

// A top-level host window holding the plug-in's editor, as a DAW's plug-in window does.
class EditorWindow
{
public:
    explicit EditorWindow(juce::AudioPluginInstance& plugin) : editor(plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;
        window.setOpaque(true);
        window.setSize(editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible(*editor);
        window.addToDesktop(0);
        window.setVisible(true);
    }

    ~EditorWindow()
    {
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

class HostEditor : public PluginFixture
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "needs an X display (the gui tests run under xvfb-run)";
        // One file per process: test runs of other builds may share the scratch folder.
        treeFile = tempFile("editor-tree-" + std::to_string(getpid()) + ".xml");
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

    juce::File treeFile;
};

TEST_F(HostEditor, NewInstanceShowsTheDefaultModulationRow)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    const auto tree = settledTree();
    ASSERT_NE(tree, nullptr) << "the editor wrote no component tree to " << treeFile.getFullPathName();

    // The row lies front-most over the whole editor.
    EXPECT_EQ(tree->getStringAttribute("class"), "ZeziAudioProcessorEditor");
    ASSERT_GT(tree->getNumChildElements(), 0);
    const auto* row = tree->getChildElement(tree->getNumChildElements() - 1);
    EXPECT_EQ(row->getStringAttribute("class"), "ModulationManager");
    EXPECT_EQ(boundsOf(*row), boundsOf(*tree));
    EXPECT_TRUE(row->getBoolAttribute("visible"));

    const auto frames = findAll(*row, "ModulationComponent");
    ASSERT_EQ(frames.size(), 4u);
    const char* titles[] = {"", "MIDI Input", "Master ADSR", "Sine LFO"};
    const auto* strip = findNamed(*row, "QMSideControls");
    const auto* add = findNamed(*row, "AddButton");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(add, nullptr);
    const int rowTop = boundsOf(*strip).getY() - 5;
    EXPECT_EQ(boundsOf(*strip), juce::Rectangle<int>(16, rowTop + 5, 48, 128));

    int x = 80;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        SCOPED_TRACE(i);
        const auto bounds = boundsOf(*frames[i]);
        EXPECT_EQ(bounds.getPosition(), juce::Point<int>(x, rowTop + 5));
        EXPECT_TRUE(frames[i]->getBoolAttribute("visible"));
        if (i > 0)
        {
            EXPECT_EQ(titleOf(*frames[i]), titles[i]);
        }
        x = bounds.getRight() + 16;
    }
    // The Macro starts minimised: the narrowest frame.
    EXPECT_LT(boundsOf(*frames[0]).getWidth(), boundsOf(*frames[3]).getWidth());
    EXPECT_EQ(boundsOf(*add), juce::Rectangle<int>(x, rowTop + 5, 30, 128));
    EXPECT_EQ(add->getStringAttribute("text"), "+");
    EXPECT_EQ(add->getStringAttribute("tooltip"), "Add Modulator.");

    // What the display shows: the frames' black bodies on the editor's background.
    const auto image = captureWindow(window.nativeHandle());
    ASSERT_TRUE(image.isValid());
    writeGalleryImage("editor_default_row", image);
    EXPECT_EQ(image.getBounds(), boundsOf(*tree).withZeroOrigin());
    const auto sine = boundsOf(*frames[3]);
    EXPECT_GT(probes::share(image, {sine.getX() + 10, sine.getY() + 40, 20, sine.getHeight() - 70},
                            juce::Colours::black, 40),
              0.5f);
    const auto master = boundsOf(*frames[2]);
    EXPECT_GT(probes::share(image, {master.getRight() + 4, master.getY() + 40, 8, 40}, editorBackground, 8),
              0.9f);
    EXPECT_GT(probes::share(image, {0, 0, 200, 100}, editorBackground, 8), 0.99f);
    const auto addArea = boundsOf(*add);
    EXPECT_GT(addArea.getWidth() * addArea.getHeight() - probes::count(image, addArea, editorBackground, 8),
              20);
}
} // namespace
} // namespace zezi::e2e
