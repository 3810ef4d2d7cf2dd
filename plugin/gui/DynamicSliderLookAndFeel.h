#pragma once

#include "gui/QMLookAndFeel.h"

// The look of the horizontal pill sliders of the settings panels.
class DynamicSliderLookAndFeel : public QMLookAndFeel
{
public:
    DynamicSliderLookAndFeel() = default;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, const juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
};
