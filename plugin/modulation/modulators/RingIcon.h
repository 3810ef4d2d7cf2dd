#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The ring pictures of the controller and performance modulators: 44 px rings drawn 4.5 px wide in a
// 100 x 100 image, the centre ring first, then the corners clockwise from the top left.
namespace RingIcon
{
constexpr int imageSize = 100;
constexpr float ringSize = 44.0f;
constexpr float stroke = 4.5f;

// count 1..5 rings of the order centre, top left, top right, bottom right, bottom left.
juce::Image draw(juce::Colour colour, int count);
} // namespace RingIcon
