#pragma once

#include "modulation/Modulator.h"

#include <array>
#include <memory>

// Modulator type 1, "Comparator": a gate of height AMP that opens when the IN signal reaches THRESH and
// closes only below (1 - HYSTER) x THRESH; one flag for the instrument and one per voice.
class ComparatorModulator : public Modulator
{
public:
    static constexpr int typeNumber = 1;
    static constexpr int iconSize = 100;
    static constexpr int panelEndMargin = 5;

    ComparatorModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ComparatorModulator() override;

    // One comparison: updates the flag and returns the level or 0.
    static float compare(bool& on, float input, float threshold, float hysteresis, float level) noexcept;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    juce::Image createIcon(juce::Colour colour) override;
    void applyColours() override;

    Trigger& getInput() const noexcept { return *in; }
    ModulationSlider& getThresholdSlider() const noexcept { return *thresholdSlider; }
    ModulationSlider& getHysteresisSlider() const noexcept { return *hysteresisSlider; }
    bool isOn() const noexcept { return monoOn; }
    bool isVoiceOn(int voice) const noexcept
    {
        return voiceOn[(size_t)juce::jlimit(0, numVoices - 1, voice)];
    }

private:
    bool monoOn = false;
    std::array<bool, numVoices> voiceOn{};
    std::unique_ptr<Trigger> in;
    std::unique_ptr<ModulationSlider> thresholdSlider;
    std::unique_ptr<ModulationSlider> hysteresisSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComparatorModulator)
};
