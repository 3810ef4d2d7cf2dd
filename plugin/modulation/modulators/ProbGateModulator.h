#pragma once

#include "gam/RNGMulCon.h"
#include "modulation/modulators/RandomSourceModulator.h"

#include <array>
#include <memory>

// Modulator type 17, "Probability Gate": a square wave whose state is drawn at the start of every cycle.
// Output "G" is the gate times AMP, "T" is 1 for the one tick that reports a draw that came out high.
class ProbGateModulator : public RandomSourceModulator
{
public:
    static constexpr int typeNumber = 17;
    static constexpr int gateOutput = 0;
    static constexpr int triggerOutput = 1;

    ProbGateModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ProbGateModulator() override;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    int getNumOutputs() const override { return 2; }

    // The gate itself, 0 or 1, and the same less one half.
    float tickUnipolar() override;
    float tickUnipolarForVoice(int voice) override;
    float tickBipolar() override { return tickUnipolar() - 0.5f; }
    float tickBipolarForVoice(int voice) override { return tickUnipolarForVoice(voice) - 0.5f; }

    void resetPhase() override;
    void resetPhaseForVoice(int voice) override;

    ModulationSlider& getProbabilitySlider() const noexcept { return *probabilitySlider; }
    gam::RNGMulCon& getProbabilityGenerator() noexcept { return probabilities; }
    bool getMonoGate() const noexcept { return mono.high; }

private:
    struct Gate
    {
        bool high = false;
        bool pending = false;
    };

    void draw(Gate& gate, float probability);
    float outputFor(Gate& gate, float amplitude, bool bipolar, float* row);

    Gate mono;
    std::array<Gate, numVoices> voices{};
    gam::RNGMulCon probabilities;
    std::unique_ptr<ModulationSlider> probabilitySlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProbGateModulator)
};
