#pragma once

#include "processor/QMColourScheme.h"
#include "support/ImageRegions.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Helpers for drawing tests: render headless, then look at regions rather than single pixels.
namespace probes
{
// The two skins the editor switches between.
enum class Skin
{
    dark,
    light
};

inline const char* skinName(Skin s)
{
    return s == Skin::dark ? "dark" : "light";
}

inline QMColourScheme makeScheme(Skin s)
{
    QMColourScheme scheme;
    scheme.setDarkMode(s == Skin::dark);
    return scheme;
}

// Paints a component (and its children) into an ARGB image over the given background.
inline juce::Image render(juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    juce::Graphics g(image);
    g.fillAll(background);
    c.paintEntireComponent(g, false);
    return image;
}

// Runs a drawing function into a fresh ARGB image.
inline juce::Image draw(int w, int h, const std::function<void(juce::Graphics&)>& paint,
                        juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image(juce::Image::ARGB, juce::jmax(1, w), juce::jmax(1, h), true);
    juce::Graphics g(image);
    g.fillAll(background);
    paint(g);
    return image;
}
} // namespace probes
