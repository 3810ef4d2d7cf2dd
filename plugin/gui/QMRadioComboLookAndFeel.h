#pragma once

#include "gui/QMLookAndFeel.h"

// The segments of a radio combo: rectangles whose corners are rounded by the component properties
// "topLeftRounding", "topRightRounding", "bottomLeftRounding" and "bottomRightRounding", so that only the
// outer corners of the row are round.
class QMRadioComboLookAndFeel : public QMLookAndFeel
{
public:
    QMRadioComboLookAndFeel() = default;

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                     bool shouldDrawButtonAsDown) override;
    void drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button,
                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The segment's outline for a component of size W x H with the four corner diameters.
    static juce::Path segmentShape(float W, float H, float topLeft, float topRight, float bottomLeft,
                                   float bottomRight);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMRadioComboLookAndFeel)
};
