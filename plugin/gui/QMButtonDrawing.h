#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PinComponent;

// Drawing steps the button looks share: the modulation shading of tick boxes, per-component colour
// overrides, corner-rounding properties and the pill shapes.
class QMButtonDrawing
{
public:
    // The modulation a tick box shows: a QMButton whose pin is active with a non-zero sum.
    struct Modulation
    {
        PinComponent* pin = nullptr;
        float amount = 0.0f; // the sum clamped to -1..1
        bool shown() const noexcept { return pin != nullptr; }
    };

    static Modulation readModulation(juce::Component& component);

    // Clamps a modulation value to -1..1; a NaN counts as no modulation.
    static float clampModulation(float value) noexcept;

    // The translucent bar growing from the component's centre by the modulation amount.
    static juce::Rectangle<float> modulationBar(float componentWidth, float amount, float y, float h);
    static void fillModulationBar(juce::Graphics& g, float componentWidth, float amount, float y, float h);

    // One 2 px marker per sounding voice, placed by that voice's sum.
    static void fillVoiceMarkers(juce::Graphics& g, const PinComponent& pin, float componentWidth, float y,
                                 float h, juce::Colour colour);

    // A text colour with its alpha scaled for the enabled state, rounded and capped at 255.
    static juce::Colour textColour(juce::Colour colour, bool enabled);

    // The component's own colour under an id when one is set on it, else the fallback.
    static juce::Colour colourOr(const juce::Component& component, int colourId, juce::Colour fallback);

    // An integer drawing property; 0 when absent or not a finite number, and never negative.
    static int roundingProperty(const juce::Component& component, const juce::Identifier& name);

    // A circle when the area is square, otherwise a pill of two end circles joined by a rectangle; empty
    // when the area is.
    static juce::Path pill(juce::Rectangle<float> area);

    // Fills a rectangle only when it has an area.
    static void fillArea(juce::Graphics& g, juce::Rectangle<float> area);

    // Sets a slot font's own height and makes it the current font.
    static void useSlotFont(juce::Graphics& g, juce::Font& slot, float height);

    // The label of the pill and segment looks: colour, then half opacity when disabled, then the slot font
    // at its height, fitted centred in the area.
    static void drawLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                          juce::Colour colour, bool enabled, juce::Font& slot, float height);
};
