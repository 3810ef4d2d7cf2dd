/*
 * Turns modulation values, properties and areas into shapes, colours and fills. readModulation()
 * gives a pin with its clamped amount, or an empty result when there is nothing to show. The bar
 * and the voice markers measure such amounts from the component's centre on the same scale, and
 * both are filled through fillArea(). Nothing is stored between calls, but the drawing functions
 * leave the colour or font they set in the graphics context.
 */
#include "gui/QMButtonDrawing.h"

#include "gui/controls/QMButton.h"
#include "modulation/PinComponent.h"

#include <cmath>

namespace
{
const juce::Colour modulationBarColour{0x80ffffff};
constexpr float voiceMarkerWidth = 2.0f;
constexpr float disabledOpacity = 0.5f;
constexpr int maxLabelLines = 10;
// Corner diameters beyond this only round a button bigger than any screen.
constexpr double largestRounding = 100000.0;
} // namespace

QMButtonDrawing::Modulation QMButtonDrawing::readModulation(juce::Component& component)
{
    auto* button = dynamic_cast<QMButton*>(&component);
    if (button == nullptr || button->companion == nullptr || !button->companion->isActive())
        return {};
    // A NaN becomes 0 here, so it too ends as nothing to show.
    const float amount = clampModulation(button->companion->getValue());
    if (amount == 0.0f)
        return {};
    return {button->companion, amount};
}

float QMButtonDrawing::clampModulation(float value) noexcept
{
    // The NaN test is needed because comparisons with NaN are false and the clamp would let it
    // through.
    return std::isnan(value) ? 0.0f : juce::jlimit(-1.0f, 1.0f, value);
}

juce::Rectangle<float> QMButtonDrawing::modulationBar(float componentWidth, float amount, float y, float h)
{
    // At a width of 100, an amount of 0.5 gives 24 and a bar from 50 to 74; -0.5 gives -26 and a
    // bar from 24 to 50.
    const float q = (componentWidth * amount - 2.0f) * 0.5f;
    const float centre = componentWidth / 2.0f;
    return q >= 0.0f ? juce::Rectangle<float>(centre, y + 1.0f, q, h - 2.0f)
                     : juce::Rectangle<float>(centre + q, y + 1.0f, -q, h - 2.0f);
}

void QMButtonDrawing::fillModulationBar(juce::Graphics& g, float componentWidth, float amount, float y,
                                        float h)
{
    g.setColour(modulationBarColour);
    fillArea(g, modulationBar(componentWidth, amount, y, h));
}

void QMButtonDrawing::fillVoiceMarkers(juce::Graphics& g, const PinComponent& pin, float componentWidth,
                                       float y, float h, juce::Colour colour)
{
    g.setColour(colour);
    const float centre = componentWidth / 2.0f;
    for (int voice = 0; voice < PinComponent::numVoices; ++voice)
    {
        if (!pin.isVoiceActive(voice))
            continue;
        const float amount = clampModulation(pin.getValueForVoice(voice));
        // The same formula as in modulationBar(), so a marker's left edge falls on the outer edge
        // of a bar of that amount: 74 for 0.5 at a width of 100.
        const float left = centre + (componentWidth * amount - 2.0f) * 0.5f;
        fillArea(g, {left, y + 1.0f, voiceMarkerWidth, h - 2.0f});
    }
}

juce::Colour QMButtonDrawing::textColour(juce::Colour colour, bool enabled)
{
    // A fully opaque colour drops from an alpha of 255 to 102 when disabled.
    const float factor = enabled ? 1.0f : 0.4f;
    return colour.withAlpha((juce::uint8)juce::jmin(255, juce::roundToInt(colour.getAlpha() * factor)));
}

juce::Colour QMButtonDrawing::colourOr(const juce::Component& component, int colourId, juce::Colour fallback)
{
    return component.isColourSpecified(colourId) ? component.findColour(colourId) : fallback;
}

int QMButtonDrawing::roundingProperty(const juce::Component& component, const juce::Identifier& name)
{
    const auto* property = component.getProperties().getVarPointer(name);
    if (property == nullptr)
        return 0;
    const double value = (double)*property;
    if (!std::isfinite(value))
        return 0;
    // Limited before the cast, because converting a double outside int's range is undefined.
    // Fractions are cut off, so 7.9 gives 7.
    return (int)juce::jlimit(0.0, largestRounding, value);
}

juce::Path QMButtonDrawing::pill(juce::Rectangle<float> area)
{
    juce::Path path;
    const float w = area.getWidth(), h = area.getHeight();
    // Written as a negated test so that a NaN size also gives the empty path.
    if (!(w > 0.0f && h > 0.0f))
        return path;
    if (w == h)
    {
        path.addEllipse(area);
        return path;
    }
    // For 100 by 20 the end circles start at 0 and 80, and the middle runs from 10 to 90, between
    // their centres.
    path.addEllipse(area.getX(), area.getY(), h, h);
    path.addEllipse(area.getRight() - h, area.getY(), h, h);
    // Narrower than high: a negative-width middle would cut a hole where it crosses the ends.
    if (w > h)
        path.addRectangle(area.getX() + h / 2.0f, area.getY(), w - h, h);
    return path;
}

void QMButtonDrawing::fillArea(juce::Graphics& g, juce::Rectangle<float> area)
{
    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
        g.fillRect(area);
}

void QMButtonDrawing::useSlotFont(juce::Graphics& g, juce::Font& slot, float height)
{
    // Changes the caller's font itself, not a copy, so the height stays set after the call.
    slot.setHeight(height);
    g.setFont(slot);
}

void QMButtonDrawing::drawLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                                juce::Colour colour, bool enabled, juce::Font& slot, float height)
{
    g.setColour(textColour(colour, enabled));
    // Has to follow setColour(), which replaces the opacity along with the colour.
    if (!enabled)
        g.setOpacity(disabledOpacity);
    useSlotFont(g, slot, height);
    // A minimum scale of 0 selects the toolkit's default limit for squeezing text, not unlimited
    // squeezing.
    g.drawFittedText(text, area, juce::Justification::centred, maxLabelLines, 0.0f);
}
