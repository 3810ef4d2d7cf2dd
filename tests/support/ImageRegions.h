#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

// Looks at regions of a rendered or captured image rather than at single anti-aliased pixels.
namespace probes
{
// The mean colour of a rectangle (clipped to the image), channels averaged unpremultiplied.
inline juce::Colour average(const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection(image.getBounds());
    if (area.isEmpty())
        return {};
    double a = 0, r = 0, g = 0, b = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour(x, y);
            a += c.getFloatAlpha();
            r += c.getFloatRed();
            g += c.getFloatGreen();
            b += c.getFloatBlue();
        }
    const double n = (double)area.getWidth() * area.getHeight();
    return juce::Colour::fromFloatRGBA((float)(r / n), (float)(g / n), (float)(b / n), (float)(a / n));
}

// How many pixels of a rectangle lie within `tolerance` (0..255 per channel) of a colour.
inline int count(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
{
    area = area.getIntersection(image.getBounds());
    int n = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = data.getPixelColour(x, y);
            if (std::abs(c.getAlpha() - colour.getAlpha()) <= tolerance &&
                std::abs(c.getRed() - colour.getRed()) <= tolerance &&
                std::abs(c.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs(c.getBlue() - colour.getBlue()) <= tolerance)
                ++n;
        }
    return n;
}

// The share (0..1) of a rectangle's pixels near a colour.
inline float share(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                   int tolerance = 24)
{
    area = area.getIntersection(image.getBounds());
    return area.isEmpty()
               ? 0.0f
               : (float)count(image, area, colour, tolerance) / (float)(area.getWidth() * area.getHeight());
}

// Whether a rectangle holds nothing but fully transparent pixels.
inline bool isEmpty(const juce::Image& image, juce::Rectangle<int> area)
{
    return count(image, area, juce::Colours::transparentBlack, 0) ==
           area.getIntersection(image.getBounds()).getWidth() *
               area.getIntersection(image.getBounds()).getHeight();
}
} // namespace probes
