// The knobs' values in the modulation and effect rows as a musician edits them: a double click on a knob's
// value opens an editor as tall as the main panel's, over the value, that takes the keys typed. A value
// typed into an effect's or a modulator's knob shows in the knob's own words after Return or a click away
// and sets the knob; Escape leaves the value as it was.
#include "DesktopWindows.h"
#include "E2ERowState.h"
#include "HostEditorFixture.h"
#include "support/Gallery.h"

#include <cmath>
#include <optional>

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

// The visible component of a frame showing this text (the knob's name above its value label).
const juce::XmlElement* findFrameText(const juce::XmlElement& tree, const char* frameClass, int frame,
                                      const char* text)
{
    const auto frames = findAll(tree, frameClass);
    return frame < (int)frames.size() ? findText(*frames[(size_t)frame], text) : nullptr;
}

const juce::XmlElement* openEditor(const juce::XmlElement& label)
{
    const auto editors = findAll(label, "juce::TextEditor");
    return editors.empty() ? nullptr : editors[0];
}

// The saved normalised value of a modulator frame's knob, if the state has one.
std::optional<double> savedKnobValue(zezi::host::PluginHost& plugin, int frame, const char* knob)
{
    auto state = plugin.saveState();
    const auto* mods = state->getChildByName("modulation")->getChildByName("mods");
    const auto* entry = mods != nullptr ? mods->getChildElement(frame) : nullptr;
    const auto* sliders = entry != nullptr ? entry->getChildByName("sliders") : nullptr;
    const auto* slider = sliders != nullptr ? sliders->getChildByAttribute("name", knob) : nullptr;
    if (slider == nullptr)
        return std::nullopt;
    return slider->getDoubleAttribute("value");
}

// How the typing ends: Return, Escape, or a click on the knob's name beside the open editor; or nothing is
// typed and the editor is only opened.
enum class Ending
{
    open,
    enter,
    escape,
    clickAway
};

struct Typing
{
    const char* what;
    const char* frameClass;
    int frame;
    const char* knob;
    const char* typed;
    Ending ending;
    const char* shown; // null: the text from before
    double saved;      // the modulator knob's saved normalised value after; below 0: the one from before
};

// Frame 3 of a new instance is its Sine LFO, tempo-synced; frame 4 is a second one running free. Both lie
// beyond the window's edge until the modulation row is paged to its end. A free rate of f Hz is saved as
// the cube root of f / 20.
const Typing typings[] = {
    {"effect gain", "EffectComponent", 0, "GAIN", "-6", Ending::enter, "-6.0 dB", -1.0},
    {"synced LFO rate", "ModulationComponent", 3, "FREQ", nullptr, Ending::open, nullptr, -1.0},
    {"free LFO rate", "ModulationComponent", 4, "FREQ", "2", Ending::enter, "2.00 Hz", std::cbrt(0.1)},
    {"LFO phase, cancelled", "ModulationComponent", 4, "PHASE", "25", Ending::escape, nullptr, -1.0},
    {"LFO phase, clicked away", "ModulationComponent", 4, "PHASE", "25", Ending::clickAway, "25.0%", 0.25},
    // A control of the window had the focus when the host's window took it: the editor keeps it all the same.
    {"effect gain again", "EffectComponent", 0, "GAIN", "-3", Ending::enter, "-3.0 dB", -1.0},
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

        // The open editor's caret blinks, so the tree never settles: the first one reported with the editor
        // open (a loaded or instrumented process reports it later).
        const juce::XmlElement* editor = nullptr;
        for (int waited = 0; editor == nullptr && waited < 10000; waited += 100)
        {
            MessagePump::runFor(100);
            tree = juce::parseXML(treeFile.loadFileAsString());
            ASSERT_NE(tree, nullptr);
            label = valueLabel(*tree, t.frameClass, t.frame, t.knob);
            ASSERT_NE(label, nullptr);
            editor = openEditor(*label);
        }
        ASSERT_NE(editor, nullptr) << "a double click on the value opened no editor";
        const auto open = boundsOf(*editor);
        EXPECT_GE(open.getHeight(), mainPanelEditorHeight) << open.toString();
        EXPECT_TRUE(open.intersects(before)) << open.toString() << " away from " << before.toString();
        writeGalleryImage(juce::String("value_editor_") + t.knob + "_" + juce::String(t.frame),
                          captureWindow(window.nativeHandle()));

        // An editor only opened closes on Escape (its blinking caret would keep the tree from settling).
        if (t.ending == Ending::open)
        {
            ASSERT_TRUE(pressKeys({"Escape"}));
            continue;
        }
        const bool modulator = juce::String(t.frameClass) == "ModulationComponent";
        const auto savedBefore = modulator ? savedKnobValue(plugin, t.frame, t.knob) : std::nullopt;
        const auto textBefore = label->getStringAttribute("text");
        if (t.ending == Ending::enter)
            ASSERT_TRUE(typeLine(t.typed));
        else
        {
            ASSERT_TRUE(typeText(t.typed));
            MessagePump::runFor(300);
            writeGalleryImage(juce::String("value_editor_typed_") + t.knob + "_" + juce::String(t.frame) +
                                  (t.ending == Ending::escape ? "_escape" : "_click_away"),
                              captureWindow(window.nativeHandle()));
            if (t.ending == Ending::escape)
                ASSERT_TRUE(pressKeys({"Escape"}));
            else
            {
                const auto* name = findFrameText(*tree, t.frameClass, t.frame, t.knob);
                ASSERT_NE(name, nullptr);
                const auto at = boundsOf(*name).toDouble().getCentre() * scale;
                ASSERT_TRUE(
                    clickInWindow(window.nativeHandle(), juce::roundToInt(at.x), juce::roundToInt(at.y)));
                parkPointer();
            }
        }
        tree = settledTree();
        ASSERT_NE(tree, nullptr);
        label = valueLabel(*tree, t.frameClass, t.frame, t.knob);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(openEditor(*label), nullptr);
        EXPECT_EQ(label->getStringAttribute("text"), t.shown != nullptr ? juce::String(t.shown) : textBefore);
        if (!modulator)
            continue;
        const auto saved = savedKnobValue(plugin, t.frame, t.knob);
        if (t.saved >= 0.0)
        {
            ASSERT_TRUE(saved.has_value());
            EXPECT_NEAR(*saved, t.saved, 1e-4);
        }
        else
            EXPECT_EQ(saved, savedBefore);
    }
}
} // namespace zezi::e2e
