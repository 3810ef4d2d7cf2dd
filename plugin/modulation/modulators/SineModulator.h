#pragma once

#include "modulation/ModulatorLFO.h"

// Modulator type 10, the "Sine LFO": a cubic approximation of a sine (not a library sine) at the LFO's rate.
class SineModulator : public ModulatorLFO
{
public:
    static constexpr int typeNumber = 10;
    static constexpr int iconSize = 100;

    SineModulator(ModulationManager& manager, ModulationComponent* frame);

    // The waves of a phase: unipolar 1 at the start of the cycle and 0 at its middle; bipolar the same less
    // one half.
    static float unipolarAt(std::uint32_t phase) noexcept;
    static float bipolarAt(std::uint32_t phase) noexcept;

    float tickUnipolar() override { return unipolarAt(monoPhase.nextPhaseI()); }
    float tickUnipolarForVoice(int voice) override
    {
        return unipolarAt(voiceAccumulator(voice).nextPhaseI());
    }
    float tickBipolar() override { return bipolarAt(monoPhase.nextPhaseI()); }
    float tickBipolarForVoice(int voice) override { return bipolarAt(voiceAccumulator(voice).nextPhaseI()); }

    juce::Image createIcon(juce::Colour colour) override;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SineModulator)
};
