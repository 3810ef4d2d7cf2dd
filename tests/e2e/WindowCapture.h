#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <limits>

namespace zezi::e2e
{
/** The pixels a top-level window shows on the X display, child windows of other toolkits (a plug-in's
    embedded editor) included. Returns an invalid image when there is no display or the grab fails. */
juce::Image captureWindow(void* nativeWindowHandle);

/** Tells a top-level window and every window inside it (a plug-in's embedded editor) that all of it was
    uncovered, so each toolkit draws it whole again at its next paint, as after a window on top closes.
    False when there is no display or window. */
bool exposeWholeWindow(void* nativeWindowHandle);

/** The pixels of two pictures that differ by more than `tolerance` levels in a channel: within `area`, or
    over the whole of two pictures of one size (every pixel counts when they cannot be compared). */
inline int differingPixels(const juce::Image& a, const juce::Image& b, int tolerance,
                           juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
    {
        if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
            return std::numeric_limits<int>::max();
        area = a.getBounds();
    }
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            count += std::abs(p.getRed() - q.getRed()) > tolerance ||
                             std::abs(p.getGreen() - q.getGreen()) > tolerance ||
                             std::abs(p.getBlue() - q.getBlue()) > tolerance
                         ? 1
                         : 0;
        }
    return count;
}
} // namespace zezi::e2e
