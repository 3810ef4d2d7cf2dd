#pragma once

#include <juce_graphics/juce_graphics.h>

// The font made smaller, step by step down to a floor, until the text fits the width when its letters may
// be narrowed down to `narrowest` of their width (fitted text narrows them that far before it cuts).
namespace QMFittedFont
{
inline constexpr float smallestHeight = 9.0f;
inline constexpr float heightStep = 0.5f;

inline juce::Font fitting(juce::Font font, const juce::String& text, float width, float narrowest = 1.0f)
{
    while (font.getHeight() > smallestHeight && font.getStringWidthFloat(text) * narrowest > width)
        font.setHeight(font.getHeight() - heightStep);
    return font;
}
} // namespace QMFittedFont
