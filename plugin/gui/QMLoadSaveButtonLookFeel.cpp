/*
 * Paints flat text buttons whose rounding is read from properties on each button, so one object
 * can serve both halves of a pair. The body takes its colour from fillColour, and the label font
 * is buttonFont resized to the button's height.
 */
#include "gui/QMLoadSaveButtonLookFeel.h"

#include "gui/QMButtonDrawing.h"

#include <cmath>

namespace
{
const juce::Identifier leftRounding{"leftRounding"};
const juce::Identifier rightRounding{"rightRounding"};
constexpr float outlineThickness = 1.0f;
constexpr double fontShareOfHeight = 0.5;
} // namespace

QMLoadSaveButtonLookFeel::QMLoadSaveButtonLookFeel(juce::Colour colour) : mainColour(colour)
{
    // These are fallbacks: a colour set on a button itself takes precedence.
    for (const int id : {juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                         juce::TextButton::textColourOnId, juce::TextButton::textColourOffId})
        setColour(id, juce::Colours::transparentBlack);
}

void QMLoadSaveButtonLookFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                                    const juce::Colour&, bool, bool)
{
    const float W = (float)button.getWidth(), H = (float)button.getHeight();
    g.setColour(fillColour);
    // A button one pixel wide or high, or smaller, gets no background.
    if (!(W - 1.0f > 0.0f && H - 1.0f > 0.0f))
        return;

    const int L = QMButtonDrawing::roundingProperty(button, leftRounding);
    const int R = QMButtonDrawing::roundingProperty(button, rightRounding);
    if (L < 1 && R < 1)
    {
        g.fillRect(0.0f, 0.0f, W, H);
        g.setColour(juce::Colours::transparentBlack);
        g.drawRect(0.0f, 0.0f, W, H, outlineThickness);
    }
    else if (L < 1)
    {
        // The square rectangle over the left part leaves only the right corners round.
        g.fillRoundedRectangle(0.0f, 0.0f, W, H, (float)R);
        // With W 100 and R 8 the square part ends at x 92.
        QMButtonDrawing::fillArea(g, {0.0f, 0.0f, W - (float)R, H});
    }
    else
    {
        // The left rounding wins whenever it is set.
        g.fillRoundedRectangle(0.0f, 0.0f, W, H, (float)L);
        QMButtonDrawing::fillArea(g, {(float)L, 0.0f, W, H});
    }
}

juce::Font QMLoadSaveButtonLookFeel::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // An infinite or NaN scale counts as 1. At scale 1 a button 30 high gets a font height of 15.
    const double scale = std::isfinite(fontHeightScale) ? (double)fontHeightScale : 1.0;
    buttonFont.setHeight((float)(scale * (buttonHeight * fontShareOfHeight)));
    return buttonFont;
}
