#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Fonts made smaller, step by step down to a floor, until a text fits a width when its letters may be
// narrowed down to `narrowest` of their width (fitted text narrows them that far before it cuts).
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

// Gives the label the largest font, from `font` down, whose drawing fits the label's text area as fitted
// text draws it; the label's look and feel may draw another face than the font names, so it measures that.
inline void fitLabel(juce::Label& label, juce::Font font)
{
    const auto text = label.getText();
    const float width = (float)label.getBorderSize().subtractedFrom(label.getLocalBounds()).getWidth();
    const float narrowest = juce::Font::getDefaultMinimumHorizontalScaleFactor();
    label.setFont(font);
    while (font.getHeight() > smallestHeight &&
           label.getLookAndFeel().getLabelFont(label).getStringWidthFloat(text) * narrowest > width)
    {
        font.setHeight(font.getHeight() - heightStep);
        label.setFont(font);
    }
}
} // namespace QMFittedFont
