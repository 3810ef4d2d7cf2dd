#pragma once

#include "gui/QMSharedTimer.h"
#include "gui/controls/QMTriggerButton.h"
#include "modulation/PinComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class Modulator;

// A modulator's trigger input: a labelled pin that retriggers the modulator on every rising edge of the
// modulation patched into it, for the instrument and per voice, and releases it on every falling edge. The
// full form adds a button that fires it by click and lights for a moment on each trigger.
class Trigger : public juce::Component,
                public juce::Button::Listener,
                public QMSharedMultiTimer,
                public juce::SettableTooltipClient
{
public:
    static constexpr int fullWidth = 46;
    static constexpr int pinOnlyWidth = 28;
    static constexpr int triggerHeight = 102;
    // An input counts as high from this level on.
    static constexpr float threshold = 0.001f;
    static constexpr int flashMs = 200;
    // How often the message thread looks for a trigger seen on the audio side.
    static constexpr int flashPollMs = 25;
    static constexpr juce::uint32 frameColour = 0xff4e4e4e;
    // The colour of the line from the button down to the pin.
    static constexpr int lineColourId = 0x1001330;

    enum TimerId
    {
        flashPollTimer = 0,
        flashTimer = 1
    };

    Trigger(Modulator* modulator, const juce::String& pinXmlName, bool pinOnly);
    ~Trigger() override;

    // Audio thread, from the modulator's mono value: retrigger on a rise to the threshold, release on a fall.
    void checkTrigger() noexcept;
    // Audio thread, from the modulator's value for voice 0..15: the same on that voice's input (the mono
    // input while the pin is mono).
    void checkVoiceTrigger(int voice) noexcept;

    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerID) override;
    // The flash is polled only while the trigger is on screen.
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;

    void setColour(juce::Colour colour);
    using juce::Component::setColour;
    juce::Colour getColour() const noexcept { return colour; }
    void setLabelText(const juce::String& text);

    bool isPinOnly() const noexcept { return pinOnly; }
    bool isLit() const { return button.getToggleState(); }
    Modulator* getModulator() const noexcept { return modulator; }
    PinComponent& getPin() noexcept { return pin; }
    QMTriggerButton& getButton() noexcept { return button; }
    juce::Label& getLabel() noexcept { return label; }

private:
    static constexpr int labelHeight = 14;
    static constexpr int pinOnlyLabelY = 64;
    static constexpr int buttonInset = 7;
    static constexpr int buttonGap = 10;
    static constexpr int pinFromBottom = 28;
    static constexpr int lineEndBelowPinTop = 8;
    static constexpr float labelFontHeight = 15.0f;

    // Applied on the audio thread from the row's request queue: the click's mono and voice retriggers.
    static void fireFromClick(void* trigger, std::int32_t) noexcept;
    void light();

    Modulator* modulator = nullptr;
    QMTriggerButton button{"Trigger"};
    PinComponent pin;
    float previousMonoInput = 0.0f;
    std::array<float, PinComponent::numVoices> previousVoiceInputs{};
    juce::Label label;
    juce::Colour colour{0xffffffff};
    const bool pinOnly;
    // Set by the audio thread on a rising edge, taken by the message thread's poll.
    std::atomic<bool> flashPending{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Trigger)
};
