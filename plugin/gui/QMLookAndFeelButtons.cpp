#include "gui/QMLookAndFeel.h"

// Placeholder bodies until the button drawing is written.

void QMLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& b, const juce::Colour& c, bool h,
                                         bool d)
{
    LookAndFeel_V3::drawButtonBackground(g, b, c, h, d);
}
void QMLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& b, bool h, bool d)
{
    LookAndFeel_V3::drawToggleButton(g, b, h, d);
}
void QMLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& c, float x, float y, float w, float h,
                                bool t, bool e, bool hi, bool d)
{
    LookAndFeel_V3::drawTickBox(g, c, x, y, w, h, t, e, hi, d);
}
void QMLookAndFeel::drawDrawableButton(juce::Graphics& g, juce::DrawableButton& b, bool h, bool d)
{
    LookAndFeel_V3::drawDrawableButton(g, b, h, d);
}
void QMLookAndFeel::drawButtonShape(juce::Graphics&, const juce::Path&, bool)
{
}
