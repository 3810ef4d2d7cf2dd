// The editor as a DAW shows it: the real module's editor in a host window on a (virtual) X display. The
// plug-in reports the component tree it shows; the window's pixels are grabbed from the display.
#include "HostEditorFixture.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"

namespace zezi::e2e
{
namespace
{
// The rows' add buttons in the dark skin: outlined in the scheme's inactive grey.
const juce::Colour addButtonOnDark(0xff858585);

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
    const auto* row = frontMostChild(*tree);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getStringAttribute("class"), "ModulationManager");
    EXPECT_EQ(boundsOf(*row), boundsOf(*tree));
    EXPECT_TRUE(row->getBoolAttribute("visible"));

    // The frames in a line after the side strip, the add button after the last; `scroll` is how far the
    // row's view has moved right (the first frame's left edge is at 80 unscrolled). The strip stays put.
    auto checkLine = [](const juce::XmlElement& rowNode, int& scroll)
    {
        const auto frames = findAll(rowNode, "ModulationComponent");
        EXPECT_EQ(frames.size(), 4u);
        const char* titles[] = {"", "MIDI Input", "Master ADSR", "Sine LFO"};
        const auto* strip = findNamed(rowNode, "QMSideControls");
        const auto* add = findNamed(rowNode, "AddButton");
        EXPECT_NE(strip, nullptr);
        EXPECT_NE(add, nullptr);
        if (frames.size() != 4u || strip == nullptr || add == nullptr)
            return;
        const int rowTop = boundsOf(*strip).getY() - 5;
        scroll = 80 - boundsOf(*frames[0]).getX();
        EXPECT_EQ(boundsOf(*strip), juce::Rectangle<int>(16, rowTop + 5, 48, 128));
        int x = 80 - scroll;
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
    };
    // A new row opens at its start: the side strip and the first frames show.
    int scroll = -1;
    checkLine(*row, scroll);
    EXPECT_EQ(scroll, 0);

    // Paged to its end, as a user would.
    const auto scrolledTree = scrollModulationRowToEnd(window);
    ASSERT_NE(scrolledTree, nullptr);
    const auto* scrolledRow = frontMostChild(*scrolledTree);
    ASSERT_NE(scrolledRow, nullptr);
    checkLine(*scrolledRow, scroll);
    const auto* add = findNamed(*scrolledRow, "AddButton");
    ASSERT_NE(add, nullptr);
    EXPECT_GT(scroll, 0);
    EXPECT_LE(boundsOf(*add).getRight(), boundsOf(*scrolledTree).getRight()) << "the add button in view";
    const auto frames = findAll(*scrolledRow, "ModulationComponent");

    // What the display shows: the frames' black bodies on the editor's background.
    MessagePump::runFor(300);
    const auto image = captureWindow(window.nativeHandle());
    ASSERT_TRUE(image.isValid());
    writeGalleryImage("editor_default_row", image);
    EXPECT_EQ(image.getBounds(), boundsOf(*tree).withZeroOrigin());
    // The Sine LFO's body left of its trigger input.
    const auto sine = boundsOf(*frames[3]);
    EXPECT_GT(probes::share(image, {sine.getX() + 1, sine.getY() + 40, 5, sine.getHeight() - 70},
                            juce::Colours::black, 40),
              0.5f);
    const auto master = boundsOf(*frames[2]);
    EXPECT_GT(probes::share(image, {master.getRight() + 4, master.getY() + 40, 8, 40}, editorBackground, 8),
              0.9f);
    // Nothing of the row over the band between the logo and the Osc 1 panel.
    EXPECT_GT(probes::share(image, {0, 46, 150, 10}, editorBackground, 8), 0.99f);
    // The add button's grey outline shows on the dark skin's black.
    EXPECT_GT(probes::count(image, boundsOf(*add), addButtonOnDark, 24), 100);
}

TEST_F(HostEditor, NewInstanceShowsTheEffectRowBelowTheModulationRow)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    const auto tree = settledTree();
    ASSERT_NE(tree, nullptr) << "the editor wrote no component tree to " << treeFile.getFullPathName();

    const auto rows = findAll(*tree, "EffectRow");
    ASSERT_EQ(rows.size(), 1u);
    const auto* row = rows.front();
    const auto editor = boundsOf(*tree);
    EXPECT_EQ(boundsOf(*row), juce::Rectangle<int>(0, 340, editor.getWidth(), 154));
    EXPECT_TRUE(row->getBoolAttribute("visible"));
    EXPECT_EQ(frontMostChild(*tree)->getStringAttribute("class"), "ModulationManager")
        << "the modulation row stays in front";

    const auto frames = findAll(*row, "EffectComponent");
    ASSERT_EQ(frames.size(), 1u);
    const auto frame = boundsOf(*frames[0]);
    EXPECT_EQ(frame.getPosition(), juce::Point<int>(80, 345));
    EXPECT_EQ(frame.getHeight(), 144);
    EXPECT_GE(frame.getWidth(), 200);
    // The controller's own children follow the effect panel's: its title is its last label.
    const auto labels = findAll(*frames[0], "juce::Label");
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.back()->getStringAttribute("text"), "Calvex Reverb");
    const auto* add = findNamed(*row, "AddButton");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(boundsOf(*add), juce::Rectangle<int>(frame.getRight() + 16, 345, 30, 128));
    EXPECT_EQ(add->getStringAttribute("tooltip"), "Add Effect.");
    EXPECT_EQ(add->getStringAttribute("text"), "+");
    const auto* strip = findNamed(*row, "QMSideControls");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(boundsOf(*strip), juce::Rectangle<int>(16, 345, 48, 128));

    // What the display shows: the frame's dark panel on the editor's background, and the add button.
    const auto image = captureWindow(window.nativeHandle());
    ASSERT_TRUE(image.isValid());
    writeGalleryImage("editor_effect_row", image);
    EXPECT_GT(probes::share(image, {frame.getX() + 8, frame.getY() + 40, 8, 60}, juce::Colours::black, 40),
              0.5f);
    EXPECT_GT(probes::share(image, {frame.getRight() + 2, frame.getY() + 40, 10, 40}, editorBackground, 8),
              0.9f);
    EXPECT_GT(probes::count(image, boundsOf(*add), addButtonOnDark, 24), 100);
}
} // namespace
} // namespace zezi::e2e

namespace zezi::e2e
{
namespace
{
struct SizeRule
{
    const char* name;
    int defaultWidth, defaultHeight; // 0: no default size saved
    int stateWidth, stateHeight;     // 0: no state restored
    int expectedWidth, expectedHeight;
};

const SizeRule sizeRules[] = {
    {"new instance", 0, 0, 0, 0, 1052, 710},
    {"stored size", 0, 0, 1200, 760, 1200, 760},
    {"default size", 1200, 744, 0, 0, 1200, 744},
    {"state over default", 1200, 744, 1300, 800, 1300, 800},
    {"stored size twice the design", 0, 0, 2104, 1420, 2104, 1420},
};

TEST_F(HostEditor, OpensAtTheSizeItsRulesChoose)
{
    for (const auto& rule : sizeRules)
    {
        SCOPED_TRACE(rule.name);
        writeDefaultSize(rule.defaultWidth, rule.defaultHeight);
        zezi::host::PluginHost plugin(vst3Module());
        if (rule.stateWidth > 0)
            restoreWindowSize(plugin, rule.stateWidth, rule.stateHeight);
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        EXPECT_EQ(window.getEditor()->getWidth(), rule.expectedWidth);
        EXPECT_EQ(window.getEditor()->getHeight(), rule.expectedHeight);
        // The panel keeps its design height and fills the window's height.
        const auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->getIntAttribute("height"), 710);
        EXPECT_NEAR(tree->getDoubleAttribute("scale"), rule.expectedHeight / 710.0, 1.0e-4);
    }
    writeDefaultSize(0, 0);
}

TEST_F(HostEditor, ABadStoredSizeOpensWithinTheLimits)
{
    const char* sizes[][2] = {
        {"0", "0"}, {"-40", "700"}, {"nan", "800"}, {"1e30", "1e30"}, {"100000", "100000"}};
    const auto display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE(display, nullptr);
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(juce::String(size[0]) + " x " + size[1]);
        zezi::host::PluginHost plugin(vst3Module());
        auto state = plugin.saveState();
        ASSERT_NE(state, nullptr);
        state->setAttribute("pluginWindowWidth", size[0]);
        state->setAttribute("pluginWindowHeight", size[1]);
        const auto restored = plugin.loadStateAndSettle(*state);
        ASSERT_NE(restored, nullptr) << "the rest of the state still loads";
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        const int w = window.getEditor()->getWidth(), h = window.getEditor()->getHeight();
        EXPECT_GE(h, 355);
        EXPECT_LE(h, display->userArea.getHeight());
        EXPECT_LE(w, display->userArea.getWidth());
        EXPECT_GE(w + 1, static_cast<int>(1052.0 * h / 710.0));
    }
}

TEST_F(HostEditor, ScalesThePanelByItsHeightAndWidensItWithExtraWidth)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    struct Case
    {
        int width, height;
        double scale;
        int panelWidth;
    };
    // Upwards only: the minimum width follows the height the window has when the host asks.
    for (const auto& c :
         {Case{1400, 710, 1.0, 1400}, Case{1578, 1065, 1.5, 1052}, Case{1800, 1065, 1.5, 1200},
          Case{2104, 1420, 2.0, 1052}, Case{2504, 1420, 2.0, 1252}})
    {
        SCOPED_TRACE(c.width);
        hostResize(*window.getEditor(), c.width, c.height);
        EXPECT_EQ(window.getEditor()->getWidth(), c.width);
        EXPECT_EQ(window.getEditor()->getHeight(), c.height);
        const auto tree = treeOfWidth(c.panelWidth);
        ASSERT_NE(tree, nullptr);
        EXPECT_NEAR(tree->getDoubleAttribute("scale"), c.scale, 1.0e-3);
        EXPECT_EQ(tree->getIntAttribute("height"), 710);
    }
}

TEST_F(HostEditor, AHostRequestBelowTheLimitsGetsTheSmallestAllowedSize)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    // The least size is half the design's each way.
    hostResize(*window.getEditor(), 800, 100);
    EXPECT_EQ(window.getEditor()->getWidth(), 800);
    EXPECT_EQ(window.getEditor()->getHeight(), 355);
    hostResize(*window.getEditor(), 300, 100);
    EXPECT_EQ(window.getEditor()->getWidth(), 526);
    EXPECT_EQ(window.getEditor()->getHeight(), 355);
}

TEST_F(HostEditor, TheStateKeepsTheSizeOfTheLastResize)
{
    zezi::host::PluginHost plugin(vst3Module());
    {
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        hostResize(*window.getEditor(), 1200, 760);
        ASSERT_EQ(window.getEditor()->getWidth(), 1200);
    }
    const auto state = plugin.saveState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getIntAttribute("pluginWindowWidth"), 1200);
    EXPECT_EQ(state->getIntAttribute("pluginWindowHeight"), 760);
    // The next window of the instance opens there.
    EditorWindow again(plugin.instance());
    ASSERT_NE(again.getEditor(), nullptr);
    EXPECT_EQ(again.getEditor()->getWidth(), 1200);
    EXPECT_EQ(again.getEditor()->getHeight(), 760);
}

TEST_F(HostEditor, ToolbarPresetBarAndLogoFollowThePanelWidth)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    for (const int width : {1052, 1400})
    {
        SCOPED_TRACE(width);
        hostResize(*window.getEditor(), width, 710);
        const auto tree = treeOfWidth(width);
        ASSERT_NE(tree, nullptr);
        const auto toolbar = findAll(*tree, "QMOVToolbar");
        const auto bar = findAll(*tree, "QMPresetMenu");
        const auto logo = findAll(*tree, "QMLogo");
        ASSERT_EQ(toolbar.size(), 1u);
        ASSERT_EQ(bar.size(), 1u);
        ASSERT_EQ(logo.size(), 1u);
        EXPECT_EQ(boundsOf(*toolbar[0]), juce::Rectangle<int>(0, 686, width, 24));
        EXPECT_EQ(boundsOf(*bar[0]), juce::Rectangle<int>(152, 9, width - 364, 32));
        EXPECT_EQ(boundsOf(*logo[0]), juce::Rectangle<int>(width - 195, 10, 190, 36));
        // The icon buttons follow the right edge; the strip clips them to its 24 pixels.
        const auto buttons = findAll(*toolbar[0], "juce::DrawableButton");
        ASSERT_EQ(buttons.size(), 3u);
        EXPECT_EQ(boundsOf(*buttons[1]).getX(), width - 82);
        EXPECT_EQ(boundsOf(*buttons[2]).getX(), width - 32);
        EXPECT_NE(findNamed(*bar[0], "Next Preset"), nullptr);
        EXPECT_EQ(findNamed(*logo[0], "About Button")->getStringAttribute("text"), "about");

        const auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        writeGalleryImage("editor_shell_" + juce::String(width), image);
        // The strip is black, the logo artwork shows, the preset bar's icons are drawn (its body is black
        // like the dark skin's background).
        EXPECT_GT(probes::share(image, {300, 690, 200, 18}, juce::Colours::black, 8), 0.95f);
        const juce::Rectangle<int> logoArea(width - 195, 10, 190, 36);
        EXPECT_GT(logoArea.getWidth() * logoArea.getHeight() -
                      probes::count(image, logoArea, editorBackground, 8),
                  200);
        EXPECT_GT(96 * 26 - probes::count(image, {152, 12, 96, 26}, editorBackground, 8), 100);
    }
}
} // namespace
} // namespace zezi::e2e

namespace zezi::e2e
{
namespace
{
TEST_F(HostEditor, OpensAndClosesAHundredTimes)
{
    zezi::host::PluginHost plugin(vst3Module());
    for (int i = 0; i < 100; ++i)
    {
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr) << i;
        EXPECT_EQ(window.getEditor()->getHeight(), 710) << i;
    }
    // The instance still saves its state afterwards, with the size of the last window.
    const auto state = plugin.saveState();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getIntAttribute("pluginWindowWidth"), 1052);
}
} // namespace
} // namespace zezi::e2e
