#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

// The first pixel where two pictures differ, or nothing.
inline std::string firstDifference(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return ("sizes " + a.getBounds().toString() + " and " + b.getBounds().toString()).toStdString();
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y).getARGB() != b.getPixelAt(x, y).getARGB())
                return ("at " + juce::String(x) + ", " + juce::String(y)).toStdString();
    return {};
}
} // namespace repaints
