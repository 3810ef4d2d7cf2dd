/*
 * Draws the text, toggle and drawable buttons of the look and feel. Text buttons go through
 * drawButtonShape. Toggle buttons draw a frame, let drawTickBox fill the inside, and put their
 * text on top. drawTickBox asks the component for its modulation and paints either a flat state
 * colour or a tinted fill with a bar and, for a pin that is not mono, voice markers. Colours are
 * read from scheme() at each paint.
 */
#include "gui/QMLookAndFeel.h"

#include "gui/QMButtonDrawing.h"
#include "gui/controls/AutomatableQMSVGButton.h"
#include "modulation/PinComponent.h"

namespace
{
// Alpha is zero, so filling with this leaves the pixels beneath as they are.
const juce::Colour clearFill{0x00ffffff};
constexpr juce::uint8 halfAlpha = 0x80;
constexpr float outlineThickness = 1.0f;
constexpr float toggledFontFactor = 11.0f;
constexpr float untoggledFontFactor = 10.0f;
constexpr float disabledOpacity = 0.5f;
constexpr int maxTextLines = 10;
constexpr int largestDrawableTextHeight = 16;
constexpr float drawableTextShare = 0.25f;
constexpr int drawableTextInset = 2;
} // namespace

void QMLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                         bool shouldDrawButtonAsHighlighted, bool)
{
    const float w = (float)button.getWidth() - 1.0f;
    const float h = (float)button.getHeight() - 1.0f;
    if (!(w > 0.0f && h > 0.0f))
        return;
    // The row's image buttons show their background only under the mouse.
    if (dynamic_cast<AutomatableQMSVGButton*>(&button) != nullptr && !shouldDrawButtonAsHighlighted)
        return;
    juce::Path path;
    // The half-pixel offset puts the one-pixel outline on whole pixels. A button 100 wide has path
    // edges at 0.5 and 99.5, so the stroke covers 0 to 1 and 99 to 100.
    path.addRectangle(0.5f, 0.5f, w, h);
    drawButtonShape(g, path, button.getToggleState());
}

void QMLookAndFeel::drawButtonShape(juce::Graphics& g, const juce::Path& path, bool toggled)
{
    g.setColour(toggled ? scheme().accent : clearFill);
    g.fillPath(path);
    // The outline follows the fill, which would otherwise cover the inner half of the line.
    g.setColour(scheme().outline);
    g.strokePath(path, juce::PathStrokeType(outlineThickness));
}

void QMLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    const bool enabled = button.isEnabled();
    const bool toggled = button.getToggleState();

    g.setColour(enabled ? scheme().outline : scheme().inactive);
    g.drawRect(0, 0, w, h, 1);
    if (!hideToggleSquare)
        g.drawRect(0, 0, h, h, 1);

    drawTickBox(g, button, 0.0f, 0.0f, (float)w, (float)h, toggled, enabled, shouldDrawButtonAsHighlighted,
                shouldDrawButtonAsDown);

    // The height is set on the slot's own font, so later users of the slot see it too.
    if (toggled)
        QMButtonDrawing::useSlotFont(g, fontSlot6, heightScale3 * toggledFontFactor);
    else
        QMButtonDrawing::useSlotFont(g, fontSlot3, heightScale3 * untoggledFontFactor);

    if (!enabled)
        g.setOpacity(disabledOpacity);
    g.setColour(QMButtonDrawing::textColour(scheme().text, enabled));
    g.drawFittedText(button.getButtonText(), 0, 0, w, h, juce::Justification::centred, maxTextLines, 0.0f);
}

void QMLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                float h, bool ticked, bool isEnabled, bool, bool)
{
    const auto& s = scheme();
    const auto modulation = QMButtonDrawing::readModulation(component);
    // The box is inset by one pixel so that the toggle button's frame, drawn earlier, stays
    // visible. An 80 by 20 button is filled from x 1 to 79 and y 1 to 19.
    const juce::Rectangle<float> box(x + 1.0f, y + 1.0f, w - 2.0f, h - 2.0f);

    if (!modulation.shown())
    {
        // Without modulation, a disabled button takes the inactive colour whether it is ticked or
        // not.
        g.setColour(ticked ? (isEnabled ? s.accent : s.inactive) : (isEnabled ? clearFill : s.inactive));
        QMButtonDrawing::fillArea(g, box);
        return;
    }

    const float e = modulation.amount;
    juce::Colour colour;
    if (ticked)
    {
        colour = isEnabled ? s.accent : s.inactive;
        // A negative amount works against the ticked state, so the fill drops to about half
        // strength.
        if (e < 0.0f)
            colour = colour.withAlpha(halfAlpha);
    }
    else
    {
        // The amount is tested before the enabled state, so an unticked button with a positive
        // amount shows the half-strength accent even when disabled.
        colour = e > 0.0f ? s.accent.withAlpha(halfAlpha) : (isEnabled ? s.controlBackground : s.inactive);
    }
    g.setColour(colour);
    QMButtonDrawing::fillArea(g, box);

    const float componentWidth = (float)component.getWidth();
    QMButtonDrawing::fillModulationBar(g, componentWidth, e, y, h);

    // The summed value's sign colours every marker, whatever the voice's own sign.
    if (!modulation.pin->isMono())
        QMButtonDrawing::fillVoiceMarkers(g, *modulation.pin, componentWidth, y, h,
                                          e > 0.0f ? s.text : s.accent);
}

void QMLookAndFeel::drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button, bool, bool)
{
    const int w = button.getWidth(), h = button.getHeight();
    g.setColour(button.getToggleState() ? scheme().accent : clearFill);
    g.fillRect(button.getLocalBounds());

    // The other styles get only the background here, without text.
    if (button.getStyle() != juce::DrawableButton::ImageAboveTextLabel)
        return;
    // The label takes a quarter of the height, up to 16: a button 40 high gives 10, and one 100
    // high gives 25, cut to 16. A height of 1 rounds to 0 and draws no text.
    const int textH = juce::jmin(largestDrawableTextHeight, juce::roundToInt((float)h * drawableTextShare));
    if (textH <= 0)
        return;
    g.setFont((float)textH);
    g.setColour(QMButtonDrawing::textColour(scheme().text, button.isEnabled()));
    // The text sits at the bottom with one pixel free below it: for height 40 and text height 10
    // it starts at y 29.
    g.drawFittedText(button.getButtonText(), drawableTextInset, h - textH - 1, w - 2 * drawableTextInset,
                     textH, juce::Justification::centred, 1);
}
