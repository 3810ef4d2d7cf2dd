#pragma once

#include "gui/QMLookAndFeel.h"

// The look of the gate grid's cells: an inner disc in the step colour when on, dark when off; the cell
// under the playhead on a wider disc in the outline colour, ringed in black when it is also on.
class StepSeqButtonSkin : public QMLookAndFeel
{
public:
    // Set on the grid: the colour of cells that are on; the scheme's accent when absent.
    static constexpr int stepColourId = 0x1001311;
    static constexpr juce::uint32 offColour = 0xff4e4e4e;
    static constexpr juce::uint32 ringColour = 0xff000000;
    static constexpr float highlightInset = 1.0f;
    static constexpr float discInset = 4.0f;
    static constexpr float ringThickness = 1.0f;

    StepSeqButtonSkin() = default;

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                          bool down) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                     bool ticked, bool enabled, bool highlighted, bool down) override;

private:
    juce::Colour outlineColour() const;
};
