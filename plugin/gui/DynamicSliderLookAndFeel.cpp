/*
 * Draws a horizontal slider as a pill with a round knob, using the slider's own size and value
 * instead of the positions it is handed.
 */
#include "gui/DynamicSliderLookAndFeel.h"

#include "gui/QMButtonDrawing.h"
#include "gui/controls/QMSlider.h"

#include <cmath>

void DynamicSliderLookAndFeel::drawLinearSlider(juce::Graphics& g, int, int, int, int, float, float, float,
                                                const juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto w = (float)slider.getWidth();
    const auto h = (float)slider.getHeight();
    if (w <= 0.0f || h <= 0.0f)
        return;

    g.setColour(slider.findColour(juce::Slider::backgroundColourId));
    g.fillPath(QMButtonDrawing::pill({w, h}));

    auto v = (float)slider.getValue();
    if (!std::isfinite(v))
        v = 0.0f;
    g.setColour(slider.findColour(juce::Slider::thumbColourId));
    // The value itself is the share of the travel, so the slider's range has to be 0 to 1: at 100
    // by 20, a value of 0.5 puts the knob's left edge at 40.
    g.fillEllipse(v * (w - h), 0.0f, h, h);

    if (auto* qm = dynamic_cast<QMSlider*>(&slider); qm != nullptr && qm->displayFlag)
    {
        g.setColour(slider.findColour(juce::Slider::rotarySliderFillColourId));
        g.drawLine(w / 2.0f, 0.0f, w / 2.0f, h, 1.0f);
    }
}
