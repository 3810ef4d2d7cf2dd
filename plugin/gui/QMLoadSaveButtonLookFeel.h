#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Flat text buttons of the preset bar, the toolbar and the credits window. "leftRounding" or
// "rightRounding" rounds one side only, so that two buttons form one split pill.
class QMLoadSaveButtonLookFeel : public juce::LookAndFeel_V3
{
public:
    explicit QMLoadSaveButtonLookFeel(juce::Colour mainColour = {});
    ~QMLoadSaveButtonLookFeel() override = default;

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;

    // Kept for the owner; the drawing does not read it.
    juce::Colour mainColour;
    // The body colour; owners set it.
    juce::Colour fillColour{0x00000000};
    juce::Font buttonFont;
    float fontHeightScale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMLoadSaveButtonLookFeel)
};
