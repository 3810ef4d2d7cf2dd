/*
 * Paints a toggle button in layers: a full-size pill in the track colour, the inner pill from
 * drawTickBox, and the label last so that nothing covers it. Colours are looked up on the button
 * itself under slider colour ids, with the scheme's colour passed along for each. If the component
 * carries a modulation to show, the sign of its amount also decides the inner pill's colour, and a
 * bar is drawn over it.
 */
#include "gui/QMEffectButtonLookAndFeel.h"

#include "gui/QMButtonDrawing.h"

namespace
{
constexpr juce::uint8 halfAlpha = 0x80;
constexpr float innerInset = 2.0f;
constexpr float fontFactor = 11.0f;
// The label's rectangle starts at y = -1 and keeps the full height, which moves the text up by one
// pixel.
constexpr int textRaise = 1;
const juce::Identifier toggledTextProperty{"toggledText"};
} // namespace

void QMEffectButtonLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                                 bool shouldDrawButtonAsHighlighted,
                                                 bool shouldDrawButtonAsDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    const bool enabled = button.isEnabled();
    const bool toggled = button.getToggleState();
    const auto& s = scheme();

    g.setColour(enabled
                    ? QMButtonDrawing::colourOr(button, juce::Slider::rotarySliderOutlineColourId, s.track)
                    : s.inactive);
    g.fillPath(QMButtonDrawing::pill(button.getLocalBounds().toFloat()));

    drawTickBox(g, button, 0.0f, 0.0f, (float)w, (float)h, toggled, enabled, shouldDrawButtonAsHighlighted,
                shouldDrawButtonAsDown);

    const auto textColour =
        toggled ? QMButtonDrawing::colourOr(button, juce::Slider::backgroundColourId, s.controlBackground)
                : QMButtonDrawing::colourOr(button, juce::Slider::rotarySliderFillColourId, s.accent);
    const auto text =
        toggled
            ? button.getProperties().getWithDefault(toggledTextProperty, button.getButtonText()).toString()
            : button.getButtonText();
    QMButtonDrawing::drawLabel(g, text, {0, -textRaise, w, h}, textColour, enabled, fontSlot6,
                               heightScale3 * fontFactor);
}

void QMEffectButtonLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float, float y,
                                            float w, float h, bool ticked, bool isEnabled, bool, bool)
{
    const auto& s = scheme();
    const auto fill = QMButtonDrawing::colourOr(component, juce::Slider::rotarySliderFillColourId, s.accent);
    // The pill is placed from the component's own origin, inset on all four sides: a 40 x 20 box
    // gives a 36 x 16 pill at (2, 2).
    const auto inner =
        QMButtonDrawing::pill({innerInset, innerInset, w - 2.0f * innerInset, h - 2.0f * innerInset});
    const auto modulation = QMButtonDrawing::readModulation(component);

    if (!modulation.shown())
    {
        g.setColour(ticked ? fill : juce::Colours::transparentBlack);
        g.fillPath(inner);
        return;
    }

    const float e = modulation.amount;
    juce::Colour colour;
    if (ticked)
    {
        colour = isEnabled ? fill : s.inactive;
        // A negative amount dims a ticked pill to half, and a positive one half lights an unticked
        // pill.
        if (e < 0.0f)
            colour = colour.withAlpha(halfAlpha);
    }
    else
    {
        colour =
            e > 0.0f ? fill.withAlpha(halfAlpha) : (isEnabled ? juce::Colours::transparentBlack : s.inactive);
    }
    g.setColour(colour);
    g.fillPath(inner);
    QMButtonDrawing::fillModulationBar(g, (float)component.getWidth(), e, y, h);
}
