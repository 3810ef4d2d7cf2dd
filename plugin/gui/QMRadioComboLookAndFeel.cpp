/*
 * Paints buttons as segments whose four corners are rounded separately, so neighbours can join
 * into one strip. Both button overrides pass through drawTickBox, which reads the corner sizes
 * from the component's properties, picks a colour and fills the outline from segmentShape. Toggle
 * buttons then get their label on top.
 */
#include "gui/QMRadioComboLookAndFeel.h"

#include "gui/QMButtonDrawing.h"

namespace
{
constexpr float fontFactor = 13.0f;
const juce::Identifier topLeftRounding{"topLeftRounding"};
const juce::Identifier topRightRounding{"topRightRounding"};
const juce::Identifier bottomLeftRounding{"bottomLeftRounding"};
const juce::Identifier bottomRightRounding{"bottomRightRounding"};

void addArea(juce::Path& path, float left, float top, float right, float bottom)
{
    // Skips empty or inverted areas, which arise when opposite corners use up the full height.
    if (right > left && bottom > top)
        path.addRectangle(left, top, right - left, bottom - top);
}

void addCircle(juce::Path& path, float x, float y, float d)
{
    if (d > 0.0f)
        path.addEllipse(x, y, d, d);
}
} // namespace

// tl, tr, bl and br are circle diameters, not radii, and 0 gives a square corner. With W = 60, H =
// 20, tl = bl = 20 and the others 0, the left circle forms a round cap, the middle band is empty,
// and the two remaining areas fill x 10 to 60.
juce::Path QMRadioComboLookAndFeel::segmentShape(float W, float H, float tl, float tr, float bl, float br)
{
    // Rectangles and circles all run clockwise, so the non-zero fill is their union.
    juce::Path path;
    addCircle(path, 0.0f, 0.0f, tl);
    addCircle(path, W - tr, 0.0f, tr);
    addCircle(path, 0.0f, H - bl, bl);
    addCircle(path, W - br, H - br, br);
    // The larger corner on each edge decides where the full-width band may begin or end.
    const float top = juce::jmax(tl, tr) / 2.0f;
    const float bottom = H - juce::jmax(bl, br) / 2.0f;
    addArea(path, tl / 2.0f, 0.0f, W - tr / 2.0f, bottom);
    addArea(path, 0.0f, top, W, bottom);
    addArea(path, bl / 2.0f, top, W - br / 2.0f, H);
    return path;
}

// Ignores the box and hover arguments and fills the whole component. Disabled wins over ticked;
// otherwise the tick state picks the colour id, with the scheme's track colour as the fallback for
// both.
void QMRadioComboLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float, float, float,
                                          float, bool ticked, bool isEnabled, bool, bool)
{
    const auto& s = scheme();
    if (isEnabled)
        g.setColour(
            ticked
                ? QMButtonDrawing::colourOr(component, juce::Slider::rotarySliderFillColourId, s.track)
                : QMButtonDrawing::colourOr(component, juce::Slider::rotarySliderOutlineColourId, s.track));
    else
        g.setColour(s.inactive);

    const auto rounding = [&component](const juce::Identifier& name)
    {
        return (float)QMButtonDrawing::roundingProperty(component, name);
    };
    g.fillPath(segmentShape((float)component.getWidth(), (float)component.getHeight(),
                            rounding(topLeftRounding), rounding(topRightRounding),
                            rounding(bottomLeftRounding), rounding(bottomRightRounding)));
}

void QMRadioComboLookAndFeel::drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button,
                                                 bool shouldDrawButtonAsHighlighted,
                                                 bool shouldDrawButtonAsDown)
{
    // Only the background is painted here, with the same rules as for a toggle button.
    drawTickBox(g, button, 0.0f, 0.0f, (float)button.getWidth(), (float)button.getHeight(),
                button.getToggleState(), button.isEnabled(), shouldDrawButtonAsHighlighted,
                shouldDrawButtonAsDown);
}

void QMRadioComboLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button,
                                               bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    const int w = button.getWidth(), h = button.getHeight();
    const bool enabled = button.isEnabled();
    const bool toggled = button.getToggleState();

    // The segment must be filled first, or it would cover the label.
    drawTickBox(g, button, 0.0f, 0.0f, (float)w, (float)h, toggled, enabled, shouldDrawButtonAsHighlighted,
                shouldDrawButtonAsDown);

    // A toggled button looks for a text colour set under the background id before using the
    // panel's background; an untoggled one uses the scheme's text colour.
    const auto textColour = toggled ? QMButtonDrawing::colourOr(button, juce::Slider::backgroundColourId,
                                                                scheme().panelBackground)
                                    : scheme().text;
    QMButtonDrawing::drawLabel(g, button.getButtonText(), {0, 0, w, h}, textColour, enabled, fontSlot6,
                               heightScale3 * fontFactor);
}
