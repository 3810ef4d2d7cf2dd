#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Fonts made smaller, step by step down to a floor, until a text fits a width when its letters may be
// narrowed down to `narrowest` of their width (fitted text narrows them that far before it cuts).
namespace QMFittedFont
{
inline constexpr float smallestHeight = 9.0f;
inline constexpr float heightStep = 0.5f;

// Steps `font` down to the floor until `measure`'s width of it, narrowed to `narrowest`, fits `width`.
template <class Measure>
juce::Font shrunk(juce::Font font, float width, float narrowest, Measure&& measure,
                  float floor = smallestHeight)
{
    while (font.getHeight() > floor && measure(font) * narrowest > width)
        font.setHeight(font.getHeight() - heightStep);
    return font;
}

inline juce::Font fitting(juce::Font font, const juce::String& text, float width, float narrowest = 1.0f)
{
    return shrunk(font, width, narrowest,
                  [&text](const juce::Font& f) { return f.getStringWidthFloat(text); });
}

// Gives the label the largest font, from `font` down to `floor`, whose drawing fits the label's text area
// as fitted text draws it when narrowed at most to `narrowest`; the label's look and feel may draw another
// face than the font names, so it measures that.
inline void fitLabel(juce::Label& label, juce::Font font,
                     float narrowest = juce::Font::getDefaultMinimumHorizontalScaleFactor(),
                     float floor = smallestHeight)
{
    const auto text = label.getText();
    const float width = (float)label.getBorderSize().subtractedFrom(label.getLocalBounds()).getWidth();
    label.setFont(shrunk(
        font, width, narrowest,
        [&label, &text](const juce::Font& f)
        {
            label.setFont(f);
            return label.getLookAndFeel().getLabelFont(label).getStringWidthFloat(text);
        },
        floor));
}
} // namespace QMFittedFont
