#pragma once

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMSlider.h"
#include "modulation/ModulationManager.h"
#include "modulation/PinComponent.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/DrawingProbes.h"
#include "support/MouseEvents.h"

#include <array>
#include <cmath>
#include <memory>

namespace looktest
{
// Stands in for the instrument: the test says which voices sound.
struct FakeVoices : ModulationManager::VoiceActivity
{
    std::array<bool, ModulationPinBase::numVoices> sounding{};
    bool isVoiceActive(int voice) override
    {
        return voice >= 0 && voice < (int)sounding.size() && sounding[(size_t)voice];
    }
};

// A look linked to a scheme of one skin, with the scheme applied.
struct SkinnedLook
{
    explicit SkinnedLook(probes::Skin s) : scheme(probes::makeScheme(s))
    {
        look.colourScheme = &scheme;
        look.applyColourScheme();
    }
    QMColourScheme scheme;
    QMLookAndFeel look;
};

// A knob bound to a modulation pin with one wired output pin.
struct ModulatedKnob
{
    explicit ModulatedKnob(juce::LookAndFeel& look, int size = 160, double value = 0.2)
        : pin(manager(), false, false), source(manager(), nullptr, false)
    {
        manager().setVoiceActivity(&voices);
        knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange(0.0, 1.0);
        knob.setValue(value, juce::dontSendNotification);
        knob.setLookAndFeel(&look);
        knob.setSize(size, size);
        knob.addCompanion(&pin);
        // The pin's own disc (drawn in the row's skin) would lie over the spots these tests sample.
        pin.setVisible(false);
        pin.addSource(&source);
    }
    ~ModulatedKnob()
    {
        knob.setLookAndFeel(nullptr);
        manager().setVoiceActivity(nullptr);
        // A synth parameter's pin stays listed for the row's life; this stand-in goes before the row.
        manager().removePin(&pin);
    }

    ModulationManager& manager() { return *processor.modulationManager; }

    // Presses or releases the left button on the knob through the slider's own mouse handlers.
    void press(bool down)
    {
        const auto at = knob.getLocalBounds().getCentre().toFloat();
        const auto e = syntheticMouseEvent(knob, at,
                                           down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                                : juce::ModifierKeys());
        if (down)
            knob.mouseDown(e);
        else
            knob.mouseUp(e);
    }

    ZeziAudioProcessor processor;
    FakeVoices voices;
    PinComponent pin;
    PinComponent source;
    QMSlider knob;
};

// A small square on a knob's ring at a proportion of its travel (JUCE's default angles).
inline juce::Rectangle<int> ringSpot(int size, float proportion, float ringShare = 0.85f, int half = 1)
{
    const float r = (float)(size / 2 - 2);
    const float start = juce::MathConstants<float>::pi * 1.2f;
    const float end = juce::MathConstants<float>::pi * 2.8f;
    const float angle = start + proportion * (end - start);
    const float c = (float)size * 0.5f;
    const auto x = (int)std::lround(c + ringShare * r * std::sin(angle));
    const auto y = (int)std::lround(c - ringShare * r * std::cos(angle));
    return {x - half, y - half, 2 * half + 1, 2 * half + 1};
}

// A ring spot at an angle in radians.
inline juce::Rectangle<int> ringSpotAtAngle(int size, float angle, float ringShare = 0.85f, int half = 1)
{
    const float start = juce::MathConstants<float>::pi * 1.2f;
    const float end = juce::MathConstants<float>::pi * 2.8f;
    return ringSpot(size, (angle - start) / (end - start), ringShare, half);
}

// Channel distance (max over ARGB) of two colours.
inline int distance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getAlpha() - b.getAlpha()), std::abs(a.getRed() - b.getRed()),
                      std::abs(a.getGreen() - b.getGreen()), std::abs(a.getBlue() - b.getBlue()));
}

// Colour c laid over an opaque background.
inline juce::Colour over(juce::Colour background, juce::Colour c)
{
    return background.overlaidWith(c);
}
} // namespace looktest
