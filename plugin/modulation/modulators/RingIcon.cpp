/*
 * Draws up to five overlapping ring outlines, in the fixed order of a corner table, onto an image
 * that starts fully transparent.
 */
#include "modulation/modulators/RingIcon.h"

namespace RingIcon
{
juce::Image draw(juce::Colour colour, int count)
{
    static constexpr juce::Point<float> corners[] = {
        {25.0f, 25.0f}, {3.0f, 3.0f}, {47.0f, 3.0f}, {47.0f, 47.0f}, {3.0f, 47.0f}};
    juce::Image image(juce::Image::ARGB, imageSize, imageSize, true);
    juce::Graphics g(image);
    g.setColour(colour);
    // The count is clamped to the table, so 7 draws five rings and a negative count leaves the
    // image empty.
    for (int i = 0; i < juce::jlimit(0, (int)std::size(corners), count); ++i)
        g.drawEllipse(corners[i].x, corners[i].y, ringSize, ringSize, stroke);
    return image;
}
} // namespace RingIcon
