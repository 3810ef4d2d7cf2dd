#pragma once

#include "gui/controls/QMComboBoxLR.h"

// The arrow combo box with larger drawn arrows in place of the icon buttons; only its text and the arrows
// show.
class QMComboBoxLR_Large : public QMComboBoxLR
{
public:
    static constexpr int arrowImageSize = 28;
    static constexpr int arrowButtonSize = 14;

    explicit QMComboBoxLR_Large(const juce::String& name = {});
    ~QMComboBoxLR_Large() override;

    void setArrowColour(juce::Colour colour) override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void paint(juce::Graphics&) override {}

    juce::Image leftImage, rightImage;
    std::unique_ptr<juce::ImageButton> leftImageButton, rightImageButton;
    juce::Colour largeArrowColour{0xffc0c0c0};

private:
    void drawArrows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMComboBoxLR_Large)
};
