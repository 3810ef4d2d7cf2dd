#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The gate lamp of a modulator's trigger input: a square in a frame that turns white while down or on.
class QMTriggerButton : public juce::DrawableButton
{
public:
    static constexpr int inset = 3;
    static constexpr juce::uint32 defaultSquareColour = 0xff000000;
    static constexpr juce::uint32 activeSquareColour = 0xffffffff;

    explicit QMTriggerButton(const juce::String& name = {});
    ~QMTriggerButton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMTriggerButton)
};
