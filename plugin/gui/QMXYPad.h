#pragma once

#include "gui/QMThreadSafeRepainter.h"

#include "gam/RNGMulCon.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class ModulationManager;

// The XY modulator's pad: the user drags a puck, the modulator adds its X and Y inputs to the puck's place
// and draws the sum as a dot. y grows downward; the outputs carry 1 - y. The audio thread writes the
// outputs and the dot, the mouse the puck; every value crosses as an atomic.
class QMXYPad : public juce::Component, public QMThreadSafeRepainter
{
public:
    static constexpr int numVoices = 16;
    static constexpr int padSize = 80;
    static constexpr float cornerRadius = 5.0f;
    static constexpr float puckSize = 12.0f;
    static constexpr float holeSize = 6.0f;
    static constexpr float dotSize = 6.0f;
    // The dot's colour when the owner set one; otherwise traceDefault.
    static constexpr int traceColourId = 0x1001311;
    static constexpr juce::uint32 traceDefault = 0xffff0000;
    static constexpr juce::uint32 puckColour = 0xffffffff;

    explicit QMXYPad(ModulationManager& owner);
    ~QMXYPad() override;

    // 0..1; a value that is not finite counts as 0.
    static float clamp01(float x) noexcept;
    // The offset moved by an input, clamped; an input that is not finite moves nothing.
    static float place(float input, float offset) noexcept;

    // --- audio thread ---------------------------------------------------------------------------------
    // The mono position: the puck plus the inputs, clamped; returns the clamped y.
    float setPosition(float xInput, float yInput) noexcept;
    void setVoicePosition(int voice, float xInput, float yInput) noexcept;

    // --- either thread --------------------------------------------------------------------------------
    void setOffset(float x, float y) noexcept;
    float getOffsetX() const noexcept { return offsetX.load(std::memory_order_relaxed); }
    float getOffsetY() const noexcept { return offsetY.load(std::memory_order_relaxed); }
    float getOutputX() const noexcept { return outputX.load(std::memory_order_relaxed); }
    float getOutputInvertedY() const noexcept { return outputInvertedY.load(std::memory_order_relaxed); }
    float getVoiceX(int voice) const noexcept { return voiceX[slot(voice)].load(std::memory_order_relaxed); }
    float getVoiceInvertedY(int voice) const noexcept
    {
        return voiceInvertedY[slot(voice)].load(std::memory_order_relaxed);
    }
    float getCurrentX() const noexcept { return currentX.load(std::memory_order_relaxed); }
    float getCurrentY() const noexcept { return currentY.load(std::memory_order_relaxed); }
    // The dot and the mono outputs at the corner a new pad starts at: (0, 0), Y' = 1 (audio thread).
    void resetPosition() noexcept;

    // --- message thread -------------------------------------------------------------------------------
    // Two draws of the pad's generator become the puck's x and y, both in [0, 1).
    void randomizeOffset() noexcept;
    gam::RNGMulCon& getRandom() noexcept { return random; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

private:
    static size_t slot(int voice) noexcept { return (size_t)juce::jlimit(0, numVoices - 1, voice); }
    void moveTo(juce::Point<int> position);

    ModulationManager& owner;
    std::atomic<float> offsetX{0.0f}, offsetY{0.0f};
    std::atomic<float> outputX{0.0f}, outputInvertedY{0.0f};
    std::array<std::atomic<float>, numVoices> voiceX{}, voiceInvertedY{};
    std::atomic<float> currentX{0.0f}, currentY{0.0f};
    gam::RNGMulCon random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMXYPad)
};
