/*
 * Paints a round window button as a filled disc, a ring and a shape fitted inside, all sized from
 * one radius. Colours are read through the scheme pointer on each paint, so that object must
 * outlive the button; a null pointer falls back to a default scheme.
 */
#include "gui/QMLookAndFeelWindowButton.h"

namespace
{
constexpr float ringShare = 0.65f;
constexpr float ringShareDown = 0.6f;
constexpr float ringThickness = 0.2f;
constexpr float crossHalfSize = 0.55f;
constexpr juce::uint8 disabledAlpha = 0x99;
constexpr float highlightDarkening = 1.0f / 1.4f;
} // namespace

QMLookAndFeelWindowButton::QMLookAndFeelWindowButton(const juce::String& name, juce::Colour c,
                                                     const juce::Path& normal, const juce::Path& toggled,
                                                     QMColourScheme* scheme)
    : juce::Button(name), colour(c), normalShape(normal), toggledShape(toggled), colourScheme(scheme)
{
}

QMLookAndFeelWindowButton::~QMLookAndFeelWindowButton() = default;

float QMLookAndFeelWindowButton::radiusFor(float width, float height, bool isDown)
{
    // A 30 x 20 button gives min(15, 10) = 10, so the ring has radius 6.5 at rest and shrinks to 6
    // while pressed.
    return juce::jmin(width / 2.0f, height / 2.0f) * (isDown ? ringShareDown : ringShare);
}

void QMLookAndFeelWindowButton::paintButton(juce::Graphics& g, bool isHighlighted, bool isDown)
{
    static const QMColourScheme fallback;
    const auto& s = colourScheme != nullptr ? *colourScheme : fallback;

    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    const float r = radiusFor(w, h, isDown);
    if (r <= 0.0f)
        return;
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;

    g.setColour(s.controlBackground);
    g.fillEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r);

    // Disabled is tested first, so it wins over the highlight. The highlight divides each channel
    // by 1.4, turning 200 into 142, and keeps the alpha.
    auto c = s.accent;
    if (!isEnabled())
        c = c.withAlpha(disabledAlpha);
    else if (isHighlighted)
        c = juce::Colour((juce::uint8)(c.getRed() * highlightDarkening),
                         (juce::uint8)(c.getGreen() * highlightDarkening),
                         (juce::uint8)(c.getBlue() * highlightDarkening), c.getAlpha());
    g.setColour(c);
    g.drawEllipse(cx - r, cy - r, 2.0f * r, 2.0f * r, ringThickness * r);

    const juce::Rectangle<float> crossArea(cx - crossHalfSize * r, cy - crossHalfSize * r,
                                           2.0f * crossHalfSize * r, 2.0f * crossHalfSize * r);
    // Scaling to fit lets the shape come in any units; `true` keeps its proportions.
    g.fillPath(normalShape, normalShape.getTransformToScaleToFit(crossArea, true));
}
