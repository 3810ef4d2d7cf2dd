// The knobs' values in the modulation and effect rows as a musician edits them: a double click on a knob's
// value opens an editor as tall as the main panel's, over the value, and a value typed into an effect's
// knob shows in the knob's own words after Return.
#include "E2ERowState.h"
#include "HostEditorFixture.h"
#include "support/Gallery.h"

namespace zezi::e2e
{
namespace
{
// The main panel's value editor: three quarters of its 24-pixel value labels.
constexpr int mainPanelEditorHeight = 18;

// The value label of a frame's knob: the label named after the knob inside the frame.
const juce::XmlElement* valueLabel(const juce::XmlElement& tree, const char* frameClass, int frame,
                                   const char* knob)
{
    const auto frames = findAll(tree, frameClass);
    if (frame >= (int)frames.size())
        return nullptr;
    for (const auto* label : findAll(*frames[(size_t)frame], "QMParameterLabel"))
        if (label->getStringAttribute("name") == knob && label->getBoolAttribute("visible"))
            return label;
    return nullptr;
}

const juce::XmlElement* openEditor(const juce::XmlElement& label)
{
    const auto editors = findAll(label, "juce::TextEditor");
    return editors.empty() ? nullptr : editors[0];
}

struct Typing
{
    const char* what;
    const char* frameClass;
    int frame;
    const char* knob;
    const char* typed; // null: the editor is only opened
    const char* shown;
};

// Frame 3 of a new instance is its Sine LFO, tempo-synced; frame 4 is a second one running free. Both lie
// beyond the window's edge until the modulation row is paged to its end.
const Typing typings[] = {
    {"effect gain", "EffectComponent", 0, "GAIN", "-6", "-6.0 dB"},
    {"synced LFO rate", "ModulationComponent", 3, "FREQ", nullptr, nullptr},
    {"free LFO rate", "ModulationComponent", 4, "FREQ", nullptr, nullptr},
    {"LFO phase", "ModulationComponent", 4, "PHASE", nullptr, nullptr},
};
} // namespace

TEST_F(HostEditor, DoubleClickedValuesOpenAReadableEditorAndShowWhatWasTyped)
{
    zezi::host::PluginHost plugin(vst3Module());
    auto state = withRow(plugin.saveState(), "<effect_0 type=\"mixUtility\"/>");
    auto* mods = state->getChildByName("modulation")->getChildByName("mods");
    ASSERT_NE(mods, nullptr);
    auto* free = mods->createNewChildElement("mod_" + juce::String(mods->getNumChildElements()));
    free->setAttribute("type", "sine");
    auto* tempoSync = free->createNewChildElement("buttons")->createNewChildElement("button");
    tempoSync->setAttribute("name", "T");
    tempoSync->setAttribute("value", 0.0);
    plugin.loadStateAndSettle(*state);

    EditorWindow window(plugin.instance());
    ASSERT_NE(window.getEditor(), nullptr);
    // The panel's scale in the window: the tree is in the panel's own coordinates.
    const double scale = window.getEditor()->getHeight() / 710.0;
    bool rowAtEnd = false;
    for (const auto& t : typings)
    {
        SCOPED_TRACE(t.what);
        if (juce::String(t.frameClass) == "ModulationComponent" && !rowAtEnd)
        {
            ASSERT_NE(scrollModulationRowToEnd(window, scale), nullptr);
            rowAtEnd = true;
        }
        auto tree = settledTree();
        ASSERT_NE(tree, nullptr);
        const auto* label = valueLabel(*tree, t.frameClass, t.frame, t.knob);
        ASSERT_NE(label, nullptr);
        const auto before = boundsOf(*label);
        const auto centre = before.toDouble().getCentre() * scale;
        ASSERT_TRUE(doubleClickInWindow(window.nativeHandle(), juce::roundToInt(centre.x),
                                        juce::roundToInt(centre.y)));

        // The open editor's caret blinks, so the tree never settles: the one reported after a short while.
        MessagePump::runFor(500);
        tree = juce::parseXML(treeFile.loadFileAsString());
        ASSERT_NE(tree, nullptr);
        label = valueLabel(*tree, t.frameClass, t.frame, t.knob);
        ASSERT_NE(label, nullptr);
        const auto* editor = openEditor(*label);
        ASSERT_NE(editor, nullptr) << "a double click on the value opened no editor";
        const auto open = boundsOf(*editor);
        EXPECT_GE(open.getHeight(), mainPanelEditorHeight) << open.toString();
        EXPECT_TRUE(open.intersects(before)) << open.toString() << " away from " << before.toString();
        writeGalleryImage(juce::String("value_editor_") + t.knob + "_" + juce::String(t.frame),
                          captureWindow(window.nativeHandle()));

        if (t.typed == nullptr)
            continue;
        ASSERT_TRUE(typeLine(t.typed));
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        label = valueLabel(*tree, t.frameClass, t.frame, t.knob);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(openEditor(*label), nullptr);
        EXPECT_EQ(label->getStringAttribute("text"), t.shown);
    }
}
} // namespace zezi::e2e
