// The main panel through the real module: every section's element at its bounds at the design width, wider
// and scaled, bound and captioned, in both skins, and how long the editor takes to open.
#include "HostEditorFixture.h"
#include "PointerClick.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"
#include "support/MainPanelExpected.h"

#include <chrono>
#include <iostream>
#include <map>

namespace zezi::e2e
{
namespace
{
namespace X = zezi::expected;

class HostEditorMainPanel : public HostEditor
{
};

// The captions the default patch shows once the panel has ticked: the Classic kind and the Linear XFade
// mixer.
const std::map<juce::String, juce::String> tickedCaptions = {
    {"Osc1Ctrl1", "SIN TRI"}, {"Osc1Ctrl2", "BLEND"},   {"Osc1Ctrl3", "SAW SQR"}, {"Osc2Ctrl1", "SIN TRI"},
    {"Osc2Ctrl2", "BLEND"},   {"Osc2Ctrl3", "SAW SQR"}, {"MixSpecial", "FADE"}};

const juce::XmlElement* namedOfClass(const juce::XmlElement& root, const juce::String& name,
                                     const juce::String& className)
{
    if (root.getStringAttribute("name") == name && root.getStringAttribute("class") == className)
        return &root;
    for (const auto* child : root.getChildIterator())
        if (const auto* found = namedOfClass(*child, name, className))
            return found;
    return nullptr;
}

// The direct children of the panel of a class, by their bounds.
std::vector<juce::Rectangle<int>> childBounds(const juce::XmlElement& parent, const juce::String& className)
{
    std::vector<juce::Rectangle<int>> out;
    for (const auto* child : parent.getChildIterator())
        if (child->getStringAttribute("class") == className)
            out.push_back(boundsOf(*child));
    return out;
}

bool contains(const std::vector<juce::Rectangle<int>>& list, juce::Rectangle<int> r)
{
    return std::find(list.begin(), list.end(), r) != list.end();
}

const juce::XmlElement* labelAt(const juce::XmlElement& root, juce::Rectangle<int> bounds)
{
    for (const auto* label : findAll(root, "juce::Label"))
        if (boundsOf(*label) == bounds)
            return label;
    return nullptr;
}

void expectLayout(const juce::XmlElement& tree, int panelWidth)
{
    const int extra = std::min(panelWidth - X::designWidth, 200);
    auto at = [extra](const X::Element& e)
    {
        juce::Rectangle<int> b(e.x, e.y, e.width, e.height);
        if (e.follow == X::moves)
            return b.translated(extra, 0);
        if (e.follow == X::widens)
            return b.withWidth(std::max(0, e.width + extra));
        return b;
    };
    std::map<juce::String, juce::Rectangle<int>> placed;
    for (const auto& e : X::elements)
    {
        SCOPED_TRACE(e.name);
        const auto* node = namedOfClass(tree, e.name, e.className);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(boundsOf(*node), at(e));
        EXPECT_TRUE(node->getBoolAttribute("visible"));
        placed[e.name] = at(e);
        if (e.caption != nullptr)
        {
            const int dx = e.follow == X::moves ? extra : 0;
            const auto* caption = labelAt(tree, {e.captionX + dx, e.captionY, 64, 24});
            ASSERT_NE(caption, nullptr);
            const auto ticked = tickedCaptions.find(e.name);
            EXPECT_EQ(caption->getStringAttribute("text"),
                      ticked != tickedCaptions.end() ? ticked->second : e.caption);
        }
    }
    // Pins centred under their knobs, 112 px below their panel's top, inside that panel.
    for (const auto& group : X::groups)
    {
        const auto* panel = namedOfClass(tree, group.section, "QMRoundedComponent");
        ASSERT_NE(panel, nullptr);
        const auto pins = childBounds(*panel, "PinComponent");
        const auto top = boundsOf(*panel).getY() + 112;
        for (const char* knob : group.knobs)
        {
            if (knob != nullptr)
            {
                EXPECT_TRUE(contains(pins, {placed[knob].getCentreX() - 16, top, 32, 32})) << knob;
            }
        }
    }
    for (const auto& bar : X::bars)
    {
        SCOPED_TRACE(bar.name);
        const auto* node = namedOfClass(tree, bar.name, "QMLabeledSlider");
        ASSERT_NE(node, nullptr);
        const auto knob = placed[bar.knob];
        const juce::Rectangle<int> expected(knob.getRight() + 4, knob.getY() + 13, 8, 64);
        EXPECT_EQ(boundsOf(*node), expected);
        const auto* panel = namedOfClass(tree, juce::String(bar.name).startsWith("O1") ? "Osc 1" : "Osc 2",
                                         "QMRoundedComponent");
        EXPECT_TRUE(contains(childBounds(*panel, "PinComponent"),
                             {expected.getCentreX() - 16, boundsOf(*panel).getY() + 112, 32, 32}));
    }
    const auto arrows = childBounds(tree, "juce::ImageButton");
    const auto locks = childBounds(tree, "QMLockIndicator");
    for (const char* name : X::modeSelectors)
    {
        SCOPED_TRACE(name);
        const auto box = placed[name];
        EXPECT_TRUE(contains(arrows, {box.getX() - 33, box.getY() + 6, 14, 14}));
        EXPECT_TRUE(contains(arrows, {box.getX() - 16, box.getY() + 6, 14, 14}));
        EXPECT_TRUE(contains(locks, {box.getX() - 4, box.getY() + 15, 10, 10}));
    }
    for (const char* name : X::movedLocks)
        EXPECT_TRUE(contains(locks, {placed[name].getX() - 3, placed[name].getY() + 9, 10, 10})) << name;
    for (const int y : {63, 207})
    {
        const auto* label = labelAt(tree, {355, y, 45, 20});
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getStringAttribute("text"), "Unison:");
    }
    const auto rows = findAll(tree, "EffectRow");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(boundsOf(*rows[0]).getY(), X::effectRowY);
    EXPECT_EQ(boundsOf(*rows[0]).getWidth(), panelWidth);
}

TEST_F(HostEditorMainPanel, EveryElementSitsAtItsBoundsAtTheDesignWiderAndScaledSizes)
{
    using Clock = std::chrono::steady_clock;
    const auto created = Clock::now();
    zezi::host::PluginHost plugin(vst3Module());
    const auto opened = Clock::now();
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    const auto shown = Clock::now();
    // The first tree report is written by the first tick after the window shows the panel.
    for (int waited = 0; waited < 10000 && !treeFile.existsAsFile(); waited += 10)
        MessagePump::runFor(10);
    const auto ticked = Clock::now();
    auto ms = [](auto a, auto b)
    {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    std::cout << "[ timing ] instance with panel " << ms(created, opened) << " ms, editor window "
              << ms(opened, shown) << " ms, first tick shown " << ms(shown, ticked) << " ms" << std::endl;
    RecordProperty("instanceMs", (int)ms(created, opened));
    RecordProperty("editorWindowMs", (int)ms(opened, shown));

    struct Case
    {
        int width, height, panelWidth;
        double scale;
    };
    for (const auto& c : {Case{1052, 710, 1052, 1.0}, Case{1400, 710, 1400, 1.0}, Case{1578, 1065, 1052, 1.5},
                          Case{2104, 1420, 1052, 2.0}})
    {
        SCOPED_TRACE(c.width);
        hostResize(*window.getEditor(), c.width, c.height);
        const auto tree = treeOfWidth(c.panelWidth);
        ASSERT_NE(tree, nullptr);
        EXPECT_NEAR(tree->getDoubleAttribute("scale"), c.scale, 1.0e-3);
        expectLayout(*tree, c.panelWidth);
    }

    const auto tree = treeOfWidth(1052);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(namedOfClass(*tree, "FEnable", "QMRoundSVGButton")->getStringAttribute("tooltip"),
              "Enables or diables the filter. Turning this off will lower CPU usage.");
    EXPECT_FALSE(namedOfClass(*tree, "FiltMode", "QMComboBoxLR_Large")->hasAttribute("tooltip"));
    EXPECT_EQ(namedOfClass(*tree, "Osc1Ctrl1", "QMLabeledSlider")->getStringAttribute("tooltip"),
              "Changes the waveform of the primary oscillator from sine to triangle.");
    EXPECT_TRUE(namedOfClass(*tree, "MixMode", "QMComboBoxLR_Large")
                    ->getStringAttribute("tooltip")
                    .startsWith("Linear XFade: "));
}

TEST_F(HostEditorMainPanel, CaptionsFollowTheModesWhileTheWindowIsOpen)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    // Osc 1 Mode: Noise (23 of 0..25); Mix Mode: Ring Mod (3 of 0..7).
    plugin.setParameter("Osc 1 Mode", 23.0f / 25.0f);
    plugin.setParameter("Mix Mode", 3.0f / 7.0f);
    const auto tree = settledTree();
    ASSERT_NE(tree, nullptr);
    const char* noise[] = {"--", "--", "DIGITAL", "S.RATE", "CUTOFF"};
    const int captionX[] = {19, 97, 175, 253, 331};
    for (int i = 0; i < 5; ++i)
    {
        const auto* caption = labelAt(*tree, {captionX[i], 89, 64, 24});
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getStringAttribute("text"), noise[i]);
    }
    EXPECT_EQ(labelAt(*tree, {509, 89, 64, 24})->getStringAttribute("text"), "ANALOG");
    EXPECT_EQ(labelAt(*tree, {175, 233, 64, 24})->getStringAttribute("text"), "SIN TRI");
}

TEST_F(HostEditorMainPanel, BothSkinsLookFinished)
{
    struct Skin
    {
        const char* option; // the text in the options file
        double darkMode;    // the skin it stands for
        const char* name;
        juce::Colour section;
    };
    // A damaged options file (no value, or one that is no number) shows the dark skin.
    for (const auto& skin : {Skin{"1", 1.0, "main_panel_dark", juce::Colour(0xff222222)},
                             Skin{"0", 0.0, "main_panel_light", juce::Colour(0xff000000)},
                             Skin{"dark?", 1.0, "main_panel_damaged_option", juce::Colour(0xff222222)},
                             Skin{"", 1.0, "main_panel_missing_option", juce::Colour(0xff222222)}})
    {
        SCOPED_TRACE(skin.name);
        writeDarkMode(skin.option);
        zezi::host::PluginHost plugin(vst3Module());
        EditorWindow window(plugin.instance());
        ASSERT_NE(window.getEditor(), nullptr);
        ASSERT_NE(settledTree(), nullptr);
        const auto image = captureWindow(window.nativeHandle());
        ASSERT_TRUE(image.isValid());
        writeGalleryImage(skin.name, image);
        // A free spot of the Osc 1 panel between the TUNE knob's bar and the SUB knob.
        EXPECT_GT(probes::share(image, {90, 95, 8, 40}, skin.section, 6), 0.9f);
        // The background between the Osc 1 and Mix panels: black, or the light skin's grey shade.
        const auto gap = probes::average(image, {492, 120, 12, 40});
        if (skin.darkMode != 0.0)
            EXPECT_LT(gap.getRed(), 8);
        else
            EXPECT_NEAR(gap.getRed(), 0x9a, 12);
        // Both rows' add buttons show in the light skin (black on the grey shade). The modulation row opens
        // at its start: paged to its end first, as a user finds its add button.
        if (skin.darkMode == 0.0)
        {
            const auto tree = scrollModulationRowToEnd(window);
            ASSERT_NE(tree, nullptr);
            const auto scrolled = captureWindow(window.nativeHandle());
            ASSERT_TRUE(scrolled.isValid());
            for (const char* rowClass : {"ModulationManager", "EffectRow"})
            {
                const auto rows = findAll(*tree, rowClass);
                ASSERT_EQ(rows.size(), 1u);
                const auto* add = findNamed(*rows[0], "AddButton");
                ASSERT_NE(add, nullptr);
                EXPECT_LE(boundsOf(*add).getRight(), boundsOf(*tree).getRight()) << rowClass;
                EXPECT_GT(probes::count(scrolled, boundsOf(*add), juce::Colours::black, 40), 20) << rowClass;
            }
        }
        // The knobs show their yellow value arcs, the logo its strokes.
        EXPECT_GT(probes::count(image, {26, 94, 50, 60}, juce::Colour(0xffecc63b), 40), 20);
        EXPECT_GT(probes::count(image, {22, 5, 112, 40},
                                skin.darkMode != 0.0 ? juce::Colour(0xfffefefe) : juce::Colours::black, 40),
                  200);

        // 1400 wide: the Output panel 200 px further right, the background beyond it.
        hostResize(*window.getEditor(), 1400, 710);
        ASSERT_NE(treeOfWidth(1400), nullptr);
        MessagePump::runFor(300);
        const auto wide = captureWindow(window.nativeHandle());
        ASSERT_TRUE(wide.isValid());
        writeGalleryImage(juce::String(skin.name) + "_1400", wide);
        EXPECT_GT(probes::share(wide, {1166, 280, 10, 20}, skin.section, 6), 0.9f);
        EXPECT_LT(probes::share(wide, {1300, 260, 40, 40}, skin.section, 6), 0.1f);
        // The light skin's preset bar is grey across its name button: nothing black lies over it.
        if (skin.darkMode == 0.0)
        {
            EXPECT_EQ(probes::count(wide, {900, 30, 170, 10}, juce::Colours::black, 40), 0);
        }
    }
    writeDarkMode("1");
}
// At twice the design size the display shows the same panel twice as large: the window fills, the Osc 1
// panel, the knobs' arcs and the logo are where the scale puts them.
TEST_F(HostEditorMainPanel, TheWindowAtTwiceTheDesignSizeShowsThePanelTwiceAsLarge)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    hostResize(*window.getEditor(), 2104, 1420);
    ASSERT_EQ(window.getEditor()->getWidth(), 2104);
    ASSERT_EQ(window.getEditor()->getHeight(), 1420);
    const auto tree = treeOfWidth(1052);
    ASSERT_NE(tree, nullptr);
    EXPECT_NEAR(tree->getDoubleAttribute("scale"), 2.0, 1.0e-3);
    MessagePump::runFor(300);
    const auto image = captureWindow(window.nativeHandle());
    ASSERT_TRUE(image.isValid());
    writeGalleryImage("main_panel_2104x1420", image);
    EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 2104, 1420));
    auto scaled = [](juce::Rectangle<int> r)
    {
        return r * 2;
    };
    // The free spot of the Osc 1 panel, the Osc1Tune knob's arc, the dark-skin logo and the background
    // between the Osc 1 and Mix panels.
    EXPECT_GT(probes::share(image, scaled({90, 95, 8, 40}), juce::Colour(0xff222222), 6), 0.9f);
    EXPECT_GT(probes::count(image, scaled({26, 94, 50, 60}), juce::Colour(0xffecc63b), 40), 80);
    EXPECT_GT(probes::count(image, scaled({22, 5, 112, 40}), juce::Colour(0xfffefefe), 40), 800);
    EXPECT_LT(probes::average(image, scaled({492, 120, 12, 40})).getRed(), 8);
    // The right-hand column stays at its design place: the Output panel ends 16 px before the edge.
    EXPECT_GT(probes::share(image, scaled({966, 280, 10, 20}), juce::Colour(0xff222222), 6), 0.9f);
    EXPECT_LT(probes::average(image, scaled({1040, 260, 10, 40})).getRed(), 8);
}

// Panic clicked while notes sound: silent within a block, the effects' tails gone, no parameter changed.
TEST_F(HostEditorMainPanel, PanicSilencesSoundingNotesWithinABlock)
{
    zezi::host::PluginHost plugin(vst3Module());
    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    ASSERT_NE(settledTree(), nullptr);
    constexpr int block = 512;
    zezi::host::RenderSession session(plugin.instance(), 48000.0, block, false);
    session.schedule(juce::MidiMessage::noteOn(1, 60, (juce::uint8)110), 0);
    session.schedule(juce::MidiMessage::noteOn(1, 67, (juce::uint8)110), 0);
    const auto sounding = session.renderBlocks(40);
    ASSERT_GT(sounding.getMagnitude(0, 39 * block, block), 0.01f);
    std::vector<float> before;
    for (auto* p : plugin.ownParameters())
        before.push_back(p->getValue());

    // The Panic icon sits at the right end of the button's bounds (904, 210, 40, 12).
    ASSERT_TRUE(clickInWindow(window.nativeHandle(), 938, 216));
    MessagePump::runFor(300);

    const auto after = session.renderBlocks(2);
    const float level = sounding.getMagnitude(0, 39 * block, block);
    std::cout << "[ panic ] before " << level << ", first block " << after.getMagnitude(0, 16, block - 16)
              << ", second block " << after.getMagnitude(0, block, block) << std::endl;
    // What is left is the output's DC blocker settling from the cut: one sign, falling, 35 dB down at once.
    EXPECT_LT(after.getMagnitude(0, 16, block - 16), level * 0.02f)
        << "within the first block after the click";
    EXPECT_LT(after.getMagnitude(0, block, block), level * 0.01f);
    for (int ch = 0; ch < 2; ++ch)
    {
        int signChanges = 0;
        for (int i = block + 1; i < 2 * block; ++i)
            signChanges += (after.getSample(ch, i) > 0.0f) != (after.getSample(ch, i - 1) > 0.0f);
        EXPECT_EQ(signChanges, 0) << "no voice or effect tail, channel " << ch;
    }
    const auto parameters = plugin.ownParameters();
    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ(parameters[i]->getValue(), before[(size_t)i]) << parameters[i]->getName(64);
    // Notes played afterwards sound again.
    session.schedule(juce::MidiMessage::noteOn(1, 64, (juce::uint8)110), 42 * block);
    EXPECT_GT(session.renderBlocks(8).getMagnitude(0, 0, 8 * block), 0.01f);
}
} // namespace
} // namespace zezi::e2e
