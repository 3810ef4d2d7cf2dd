#pragma once

#include "gui/QMLookAndFeel.h"

// Pill-shaped toggle buttons: a selected button shows an inner accent pill and may show its
// "toggledText" instead of its own text.
class QMEffectButtonLookAndFeel : public QMLookAndFeel
{
public:
    QMEffectButtonLookAndFeel() = default;

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMEffectButtonLookAndFeel)
};
