/*
 * Stores pairs in a ring and draws them by age. addPair fills the slot after newest and only then
 * publishes it with release order, which the acquire load in getPair matches; it relies on a
 * single writer, as newest is loaded and stored in separate steps. paint asks getPair for ages 299
 * down to 0, so the lines run from old to new. Each getPair call loads newest again, so pairs
 * added during a paint shift the ages still to be read.
 */
#include "gui/ScopeRingDisplay.h"

#include <cmath>

namespace
{
// Values are drawn over -1..1; anything beyond stays on the edge.
float visible(float v)
{
    // Infinity goes to the middle like NaN, not to the edge.
    return std::isfinite(v) ? juce::jlimit(-1.0f, 1.0f, v) : 0.0f;
}
} // namespace

ScopeRingDisplay::ScopeRingDisplay()
{
    // Gives findColour in paint a colour to find; an owner can replace it under the same id.
    setColour(traceColourId, juce::Colours::red);
    setSize(defaultSize, defaultSize);
}

ScopeRingDisplay::~ScopeRingDisplay() = default;

void ScopeRingDisplay::addPair(float x, float y) noexcept
{
    int next = newest.load(std::memory_order_relaxed) + 1;
    if (next >= numPairs)
        next = 0;
    xs[(size_t)next].store(x, std::memory_order_relaxed);
    ys[(size_t)next].store(y, std::memory_order_relaxed);
    newest.store(next, std::memory_order_release);
}

std::pair<float, float> ScopeRingDisplay::getPair(int age) const noexcept
{
    const int n = newest.load(std::memory_order_acquire);
    // An age outside 0..299 is clamped. With newest at 2, age 5 gives -3, which wraps to slot 297.
    const int i = ((n - juce::jlimit(0, numPairs - 1, age)) % numPairs + numPairs) % numPairs;
    return {xs[(size_t)i].load(std::memory_order_relaxed), ys[(size_t)i].load(std::memory_order_relaxed)};
}

void ScopeRingDisplay::paint(juce::Graphics& g)
{
    const auto w = (float)getWidth();
    const auto h = (float)getHeight();
    if (w < 1.0f || h < 1.0f)
        return;
    // Maps 1 to the top edge, 0 to the middle and -1 to the bottom.
    const auto toY = [h](float v)
    {
        return h * 0.5f * (1.0f - visible(v));
    };
    const auto toX = [w](float v)
    {
        return w * 0.5f * (1.0f + visible(v));
    };

    if (isXYMode())
    {
        juce::Path figure;
        for (int age = numPairs - 1; age >= 0; --age)
        {
            const auto [x, y] = getPair(age);
            const juce::Point<float> p{toX(x), toY(y)};
            if (age == numPairs - 1)
                figure.startNewSubPath(p);
            else
                figure.lineTo(p);
        }
        g.setColour(findColour(traceColourId));
        g.strokePath(figure, juce::PathStrokeType(lineThickness));
        return;
    }

    juce::Path xTrace, yTrace;
    for (int age = numPairs - 1; age >= 0; --age)
    {
        const auto [x, y] = getPair(age);
        // Divided by 299, not 300, so the oldest pair sits at 0 and the newest exactly at the full
        // width.
        const float px = w * (float)(numPairs - 1 - age) / (float)(numPairs - 1);
        if (age == numPairs - 1)
        {
            xTrace.startNewSubPath(px, toY(x));
            yTrace.startNewSubPath(px, toY(y));
        }
        else
        {
            xTrace.lineTo(px, toY(x));
            yTrace.lineTo(px, toY(y));
        }
    }
    g.setColour(findColour(traceColourId));
    g.strokePath(xTrace, juce::PathStrokeType(lineThickness));
    g.setColour(juce::Colours::white);
    g.strokePath(yTrace, juce::PathStrokeType(lineThickness));
}
