#pragma once

#include "processor/QMColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A document window's close button: a ring with a cross, in the scheme's colours read at paint time.
class QMLookAndFeelWindowButton : public juce::Button
{
public:
    QMLookAndFeelWindowButton(const juce::String& name, juce::Colour colour, const juce::Path& normalShape,
                              const juce::Path& toggledShape, QMColourScheme* colourScheme);
    ~QMLookAndFeelWindowButton() override;

    void paintButton(juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;

    // The ring's radius for a button of this size.
    static float radiusFor(float width, float height, bool isDown);

    juce::Colour colour;
    juce::Path normalShape;
    juce::Path toggledShape;
    QMColourScheme* colourScheme = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMLookAndFeelWindowButton)
};
