/*
 * Keeps a ring of points and draws it from the oldest to the newest. addPoint writes at writeIndex
 * and then moves it on, so the index names both the next slot to overwrite and the oldest point,
 * where paint starts its walk. The index is stored with release and loaded with acquire order, so
 * a paint that sees a new index also sees the point written before it. There must be a single
 * writer, since samePoints is a plain int and the index is advanced in separate steps.
 */
#include "gui/QMXYScope.h"

#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"

#include <cmath>

namespace
{
// Bounds a drawn point so a wild value cannot blow up the path.
constexpr float drawLimit = 1000.0f;
} // namespace

QMXYScope::QMXYScope(ModulationManager& o) : owner(o)
{
    setSize(scopeSize, scopeSize);
}

QMXYScope::~QMXYScope() = default;

bool QMXYScope::addPoint(double x, double y) noexcept
{
    const int i = writeIndex.load(std::memory_order_relaxed);
    // With the index at 0, wrap(-1) gives 299, the slot written last.
    const size_t last = wrap(i - 1);
    const bool same = historyX[last].load(std::memory_order_relaxed) == x &&
                      historyY[last].load(std::memory_order_relaxed) == y;
    // After a change the first 299 repeats still return true, because each pushes an older point
    // out; the 300th returns false. The cap keeps the count from overflowing. A NaN never equals
    // itself, so it restarts the count.
    samePoints = same ? juce::jmin(samePoints + 1, historyLength) : 0;
    historyX[(size_t)i].store(x, std::memory_order_relaxed);
    historyY[(size_t)i].store(y, std::memory_order_relaxed);
    writeIndex.store(i + 1 >= historyLength ? 0 : i + 1, std::memory_order_release);
    return samePoints < historyLength;
}

float QMXYScope::drawable(double v) noexcept
{
    // Limited as a double before the cast, since converting a double beyond float's range is
    // undefined.
    return std::isfinite(v) ? (float)juce::jlimit(-(double)drawLimit, (double)drawLimit, v) : 0.0f;
}

void QMXYScope::paint(juce::Graphics& g)
{
    const float w = (float)getWidth();
    const float h = (float)getHeight();
    g.setColour(juce::Colour(backgroundColour));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), cornerRadius);

    const auto* scheme = owner.colourScheme;
    g.setColour(scheme != nullptr ? scheme->neutralDark : juce::Colour(0xff393939));
    g.drawVerticalLine((int)(w / 2.0f), 0.0f, h);
    g.drawHorizontalLine((int)(h / 2.0f), 0.0f, w);

    const auto trace =
        isColourSpecified(traceColourId) ? findColour(traceColourId) : juce::Colour(traceDefault);
    // Read once, so the whole drawing starts from one slot even when points arrive meanwhile.
    const int oldest = getWriteIndex();

    // Every point in order from the oldest, joined across the ring's wrap.
    if (isXYMode())
    {
        juce::Path path;
        // At a width of 80 the scale is 76, so a value of 0.5 lies 38 pixels from the centre, 2
        // short of the edge. Positive y points down here, but up in the two traces below.
        const float scale = w - edgeMargin;
        for (int j = 0; j < historyLength; ++j)
        {
            const juce::Point<float> p(scale * drawable(getHistoryX(oldest + j)) + w / 2.0f,
                                       scale * drawable(getHistoryY(oldest + j)) + h / 2.0f);
            if (j == 0)
                path.startNewSubPath(p);
            else
                path.lineTo(p);
        }
        g.setColour(trace);
        g.strokePath(path, juce::PathStrokeType(traceWidth));
        return;
    }

    juce::Path first, second;
    // At a height of 80 this is 38, so a value of 1 peaks 2 pixels below the top edge.
    const float half = (h - edgeMargin) / 2.0f;
    for (int j = 0; j < historyLength; ++j)
    {
        const float x = w * (float)j / (float)historyLength;
        const juce::Point<float> a(x, h / 2.0f - half * drawable(getHistoryX(oldest + j)));
        const juce::Point<float> b(x, h / 2.0f - half * drawable(getHistoryY(oldest + j)));
        if (j == 0)
        {
            first.startNewSubPath(a);
            second.startNewSubPath(b);
        }
        else
        {
            first.lineTo(a);
            second.lineTo(b);
        }
    }
    g.setColour(trace);
    g.strokePath(first, juce::PathStrokeType(traceWidth));
    g.setColour(juce::Colour(secondTraceColour));
    g.strokePath(second, juce::PathStrokeType(traceWidth));
}
