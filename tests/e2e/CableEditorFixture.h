#pragma once

// What the cable and frame tests of the editor share: a prepared instance with its editor in a host window,
// drags in panel coordinates, the saved cables, and finding pins in the component tree.
#include "HostEditorFixture.h"
#include "RenderSession.h"

#include <memory>
#include <optional>
#include <set>

namespace zezi::e2e
{
// An instance as a DAW has it when the user opens the editor: prepared, a few blocks played.
class PreparedEditorFixture : public HostEditor
{
protected:
    // `prepare` runs on the new instance before it is prepared (e.g. to load a state).
    template <typename Prepare>
    void openPrepared(double sampleRate, Prepare&& prepare)
    {
        plugin = std::make_unique<zezi::host::PluginHost>(vst3Module());
        prepare(*plugin);
        session = std::make_unique<zezi::host::RenderSession>(plugin->instance(), sampleRate, 512, false);
        session->renderBlocks(4);
        window = std::make_unique<EditorWindow>(plugin->instance());
    }

    void close()
    {
        window.reset();
        session.reset();
        plugin.reset();
    }

    void TearDown() override
    {
        close();
        HostEditor::TearDown();
    }

    // A point of the panel (the tree's coordinates) in window pixels.
    juce::Point<int> onScreen(juce::Point<float> p) const
    {
        return {juce::roundToInt(p.x * pointerScale), juce::roundToInt(p.y * pointerScale)};
    }

    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        const auto a = onScreen(from), b = onScreen(to);
        ASSERT_TRUE(
            dragInWindow(window->nativeHandle(), a.x, a.y, b.x, b.y, [] { MessagePump::runFor(20); }));
        MessagePump::runFor(300);
    }

    // The plug-in's saved cables as "parameter from frame:output".
    std::multiset<juce::String> savedCables()
    {
        std::multiset<juce::String> out;
        const auto state = plugin->saveState();
        const auto* modulation = state != nullptr ? state->getChildByName("modulation") : nullptr;
        const auto* connections = modulation != nullptr ? modulation->getChildByName("connections") : nullptr;
        if (connections != nullptr)
            for (const auto* c : connections->getChildIterator())
                out.insert(c->getStringAttribute("parameterXMLName") + " from " +
                           c->getStringAttribute("modIndex") + ":" + c->getStringAttribute("outIndex"));
        return out;
    }

    std::unique_ptr<zezi::host::PluginHost> plugin;
    std::unique_ptr<zezi::host::RenderSession> session;
    std::unique_ptr<EditorWindow> window;
    // Window pixels per panel unit: the panel's scale times the host's.
    double pointerScale = 1.0;
};

inline const juce::XmlElement* rowOf(const juce::XmlElement& tree)
{
    const auto rows = findAll(tree, "ModulationManager");
    return rows.size() == 1 ? rows[0] : nullptr;
}

inline juce::Point<float> centreOf(const juce::XmlElement& e)
{
    return boundsOf(e).toFloat().getCentre();
}

// The pin under a main-panel knob: its panel's pin centred on the knob.
inline std::optional<juce::Point<float>> knobPin(const juce::XmlElement& tree, const juce::String& knob)
{
    const auto* control = findNamed(tree, knob);
    if (control == nullptr)
        return std::nullopt;
    const float x = centreOf(*control).x;
    for (const auto* pin : findAll(tree, "PinComponent"))
    {
        const int below = boundsOf(*pin).getY() - boundsOf(*control).getY();
        if (std::abs(centreOf(*pin).x - x) <= 1.0f && below > 0 && below < 120)
            return centreOf(*pin);
    }
    return std::nullopt;
}

// The pin of a frame's output with this label (the MIDI Input's "V", "MW" ...), or of its first output.
inline std::optional<juce::Point<float>> outputPin(const juce::XmlElement& row, int frame,
                                                   const juce::String& label = {})
{
    const auto frames = findAll(row, "ModulationComponent");
    if (frame >= (int)frames.size())
        return std::nullopt;
    for (const auto* output : findAll(*frames[(size_t)frame], "ModulationOutput"))
    {
        const auto pins = findAll(*output, "PinComponent");
        if (!pins.empty() && (label.isEmpty() || textsOf(*output).contains(label)))
            return centreOf(*pins[0]);
    }
    return std::nullopt;
}

// A point on the connected cable from s to t (a target above its source: the S-shaped cubic), at t.
inline juce::Point<float> onCable(juce::Point<float> s, juce::Point<float> t, float at)
{
    const juce::Point<float> c1{s.x, s.y + 0.2f * (t.y - s.y)}, c2{t.x, s.y + 0.8f * (t.y - s.y)};
    const float u = 1.0f - at;
    return s * (u * u * u) + c1 * (3.0f * u * u * at) + c2 * (3.0f * u * at * at) + t * (at * at * at);
}
} // namespace zezi::e2e
