#pragma once

#include "gui/QMThreadSafeRepainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class ModulationManager;

// The Scope modulator's display: the last 300 points of two signals, as a Lissajous figure (XY mode) or as
// two traces over time. The audio thread writes the rings and then advances the write index; a paint may
// show a ring being overwritten.
class QMXYScope : public juce::Component, public QMThreadSafeRepainter
{
public:
    static constexpr int historyLength = 300;
    static constexpr int scopeSize = 80;
    static constexpr float cornerRadius = 5.0f;
    static constexpr float traceWidth = 1.0f;
    // Kept between a trace and the edges.
    static constexpr float edgeMargin = 4.0f;
    static constexpr juce::uint32 backgroundColour = 0xff4e4e4e;
    static constexpr juce::uint32 secondTraceColour = 0xffffffff;
    // The first trace's colour when the owner set one; otherwise traceDefault.
    static constexpr int traceColourId = 0x1001311;
    static constexpr juce::uint32 traceDefault = 0xffff0000;

    explicit QMXYScope(ModulationManager& owner);
    ~QMXYScope() override;

    // Audio thread. Each returns whether the picture may have changed: a new point differs from the last,
    // or the history still holds another one; the mode switched.
    bool addPoint(double x, double y) noexcept;
    bool setXYMode(bool on) noexcept { return xyMode.exchange(on, std::memory_order_relaxed) != on; }

    bool isXYMode() const noexcept { return xyMode.load(std::memory_order_relaxed); }
    int getWriteIndex() const noexcept { return writeIndex.load(std::memory_order_acquire); }
    double getHistoryX(int slot) const noexcept
    {
        return historyX[wrap(slot)].load(std::memory_order_relaxed);
    }
    double getHistoryY(int slot) const noexcept
    {
        return historyY[wrap(slot)].load(std::memory_order_relaxed);
    }

    void paint(juce::Graphics& g) override;

private:
    static size_t wrap(int slot) noexcept
    {
        return (size_t)(((slot % historyLength) + historyLength) % historyLength);
    }
    // A history value as drawn: what is not finite sits on the axis.
    static float drawable(double v) noexcept;

    ModulationManager& owner;
    std::atomic<int> writeIndex{0};
    std::array<std::atomic<double>, historyLength> historyX{}, historyY{};
    std::atomic<bool> xyMode{true};
    // Audio thread: how many points in a row equal the last one, up to the history's length (a new scope
    // holds only zeros).
    int samePoints = historyLength;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMXYScope)
};
