#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <optional>
#include <string>

// Partial repaints checked against whole ones: collect what a component asks to repaint, then paint only
// those areas, as a window does.
namespace repaints
{
// Collects the areas a component asks to repaint; they go no further (the component needs no window).
class Recorder : public juce::CachedComponentImage
{
public:
    Recorder(const juce::Component& c, juce::RectangleList<int>& a) : component(c), areas(a) {}
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override { return areas.add(component.getLocalBounds()), false; }
    bool invalidate(const juce::Rectangle<int>& area) override { return areas.add(area), false; }
    void releaseResources() override {}

private:
    const juce::Component& component;
    juce::RectangleList<int>& areas;
};

// Paints a component at a scale into `screen` over a backdrop, only inside `areas`.
inline void paintAreas(juce::Component& c, juce::Image& screen, const juce::RectangleList<int>& areas,
                       int scale, juce::Colour backdrop)
{
    juce::Graphics g(screen);
    g.addTransform(juce::AffineTransform::scale((float)scale));
    if (!g.reduceClipRegion(areas))
        return;
    g.fillAll(backdrop);
    c.paintEntireComponent(g, true);
}

// The first pixel, row by row, where two pictures of one size differ.
inline std::optional<juce::Point<int>> firstDifferingPixel(const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    const bool sameLayout = a.getFormat() == b.getFormat() && da.pixelStride == db.pixelStride;
    for (int y = 0; y < a.getHeight(); ++y)
    {
        // Whole rows first: the pictures compared here are large and mostly equal.
        if (sameLayout && std::memcmp(da.getLinePointer(y), db.getLinePointer(y),
                                      (size_t)(a.getWidth() * da.pixelStride)) == 0)
            continue;
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour(x, y) != db.getPixelColour(x, y))
                return juce::Point<int>(x, y);
    }
    return std::nullopt;
}

// The first pixel where two pictures differ, or nothing.
inline std::string firstDifference(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return ("sizes " + a.getBounds().toString() + " and " + b.getBounds().toString()).toStdString();
    if (const auto at = firstDifferingPixel(a, b))
        return ("at " + at->toString()).toStdString();
    return {};
}
} // namespace repaints
