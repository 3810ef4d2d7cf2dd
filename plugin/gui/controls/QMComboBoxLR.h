#pragma once

#include "gui/controls/QMComboBox.h"

// A choice box with step-left and step-right arrow buttons at its right end; a step wraps at both ends and
// is written at once.
class QMComboBoxLR : public QMComboBox, public juce::Button::Listener
{
public:
    explicit QMComboBoxLR(const juce::String& name = {});
    ~QMComboBoxLR() override;

    // Recolours both arrows (the editor's section colour).
    virtual void setArrowColour(juce::Colour colour);

    void buttonClicked(juce::Button* button) override;
    void resized() override;

    std::unique_ptr<juce::DrawableButton> leftButton, rightButton;
    std::unique_ptr<juce::Drawable> leftArrow, rightArrow;
    juce::Colour arrowColour{juce::Colours::black};

protected:
    // Selects the item one step left or right, wrapping, and writes it.
    void step(bool towardsLeft);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMComboBoxLR)
};
