#pragma once

#include "modulation/Modulator.h"

#include <array>
#include <cstdint>
#include <memory>

class QMXYPad;
class Trigger;

// Modulator type 7, the "XY Pad": two outputs, the pad's puck position across (X) and up (Y), each pushed
// further by its modulation input.
class XYModulator : public Modulator
{
public:
    static constexpr int typeNumber = 7;
    static constexpr int numOutputs = 2;

    // Panel geometry.
    static constexpr int xInputX = 7;
    static constexpr int yInputX = 21;
    static constexpr int inputY = 38;
    static constexpr int knobY = 32;
    static constexpr int padGap = 70;
    static constexpr int padDrop = 10;
    static constexpr int rightMargin = 30;

    XYModulator(ModulationManager& manager, ModulationComponent* frame);
    ~XYModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    // The inputs' sums move the drawn point and the outputs here, at the refresh rate.
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;
    int getNumOutputs() const override { return numOutputs; }

    // --- message thread -------------------------------------------------------------------------------
    juce::Image createIcon(juce::Colour colour) override;
    void resetToDefaults() override;
    void randomize() override;
    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;

    QMXYPad& getPad() const noexcept { return *pad; }
    Trigger& getXInput() const noexcept { return *xInput; }
    Trigger& getYInput() const noexcept { return *yInput; }

private:
    enum Request : std::int32_t
    {
        resetRequest,
        refreshRequest
    };
    // Applied on the audio thread from the row's request queue: a reset's or a randomisation's outputs.
    static void applyRequest(void* xy, std::int32_t what) noexcept;

    // Declared in construction order, so the pad is destroyed before the inputs.
    std::unique_ptr<Trigger> xInput;
    std::unique_ptr<Trigger> yInput;
    std::unique_ptr<QMXYPad> pad;
    // Audio thread: what the pad showed at the last repaint request (position and offset).
    std::array<float, 4> padShown{-1.0f, -1.0f, -1.0f, -1.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(XYModulator)
};
