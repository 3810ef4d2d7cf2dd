#include "gui/QMLookAndFeel.h"

// Placeholder bodies until the knob and slider drawing is written.

void QMLookAndFeel::drawLinearSlider(juce::Graphics& g, int x, int y, int w, int h, float p, float mn,
                                     float mx, const juce::Slider::SliderStyle s, juce::Slider& sl)
{
    LookAndFeel_V3::drawLinearSlider(g, x, y, w, h, p, mn, mx, s, sl);
}
void QMLookAndFeel::drawLinearSliderBackground(juce::Graphics&, int, int, int, int, float, float, float,
                                               const juce::Slider::SliderStyle, juce::Slider&)
{
}
void QMLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int w, int h, float p, float a0,
                                     float a1, juce::Slider& s)
{
    LookAndFeel_V3::drawRotarySlider(g, x, y, w, h, p, a0, a1, s);
}
