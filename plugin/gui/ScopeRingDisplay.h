#pragma once

#include "gui/QMThreadSafeRepainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The Scope modulator's display: a ring of the last 300 (X, Y) pairs, drawn as two layered traces (X in
// colour id 0, Y in white) or, in XY mode, as Y against X. The audio side appends; a torn pair shows one
// wrong point until it is overwritten.
class ScopeRingDisplay : public juce::Component, public QMThreadSafeRepainter
{
public:
    static constexpr int numPairs = 300;
    static constexpr int defaultSize = 80;
    static constexpr int traceColourId = 0;
    static constexpr float lineThickness = 1.0f;

    ScopeRingDisplay();
    ~ScopeRingDisplay() override;

    // Audio thread.
    void addPair(float x, float y) noexcept;
    void setXYMode(bool shouldPlotXY) noexcept { xyMode.store(shouldPlotXY, std::memory_order_relaxed); }

    bool isXYMode() const noexcept { return xyMode.load(std::memory_order_relaxed); }
    // Pair i counted back from the newest (0).
    std::pair<float, float> getPair(int age) const noexcept;

    void paint(juce::Graphics& g) override;

private:
    std::array<std::atomic<float>, numPairs> xs{};
    std::array<std::atomic<float>, numPairs> ys{};
    std::atomic<int> newest{0};
    std::atomic<bool> xyMode{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ScopeRingDisplay)
};
