#pragma once

#include "gam/RNGLinCon.h"
#include "gam/RNGMulCon.h"
#include "modulation/modulators/RandomSourceModulator.h"

#include <array>
#include <memory>

class EffectIconButton;

// Modulator type 16, "Looping Random": loops the first STEPS of 32 random values, each step redrawn with
// probability RANDOM. In 1D mode the voices walk the mono sequence, each at its own place and length; in 2D
// mode each voice has its own. TRIG advances, RESET restarts and RAND redraws the whole sequence.
class LoopingRandomModulator : public RandomSourceModulator
{
public:
    static constexpr int typeNumber = 16;
    static constexpr int sequenceLength = 32;
    static constexpr int defaultSteps = 4;
    // TRIG keeps the LFO's pin name, where older states' cables land; RESET has its own.
    static constexpr const char* resetPinName = "LoopResetTrigger";
    static constexpr const char* randomizePinName = "RandomizeTrigger";

    using Sequence = std::array<float, sequenceLength>;

    LoopingRandomModulator(ModulationManager& manager, ModulationComponent* frame);
    ~LoopingRandomModulator() override;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;

    float tickUnipolar() override { return unipolar(tickMono()); }
    float tickUnipolarForVoice(int voice) override { return unipolar(tickVoice(voice)); }
    float tickBipolar() override { return bipolar(tickMono()); }
    float tickBipolarForVoice(int voice) override { return bipolar(tickVoice(voice)); }

    void resetPhase() override;
    void resetPhaseForVoice(int voice) override;
    void retrigger(Trigger* source) override;
    void retriggerVoice(Trigger* source, int voice) override;

    // Audio thread (the triggers' events): one step on, and a fresh sequence.
    void advance();
    void advanceVoice(int voice);
    void redraw();
    void redrawVoice(int voice);

    const Sequence& getMonoSequence() const noexcept { return monoSequence; }
    const Sequence& getVoiceSequence(int voice) const noexcept { return voiceSequences[voiceSlot(voice)]; }
    int getMonoIndex() const noexcept { return monoIndex; }
    int getVoiceIndex(int voice) const noexcept { return voiceIndices[voiceSlot(voice)]; }
    int getVoiceStepCount(int voice) const noexcept { return voiceCounts[voiceSlot(voice)]; }
    float getHeldTarget() const noexcept { return held; }
    Trigger& getResetTrigger() const noexcept { return *resetTrigger; }
    Trigger& getRandomizeTrigger() const noexcept { return *randomizeTrigger; }
    ModulationSlider& getStepsSlider() const noexcept { return *stepsSlider; }
    ModulationSlider& getRandomSlider() const noexcept { return *randomSlider; }
    ModulationSlider& getSlewSlider() const noexcept { return *slewSlider; }
    EffectIconButton& getDimensionButton() const noexcept { return *dimensionButton; }
    gam::RNGLinCon& getValueGenerator() noexcept { return values; }
    gam::RNGMulCon& getProbabilityGenerator() noexcept { return probabilities; }

    void applyColours() override;

protected:
    QMParameter* getSlewParameter() const override { return slewSlider->getParameter(); }
    void refreshOwn() override;
    void refreshOwnForVoice(int voice) override;

private:
    float tickMono();
    float tickVoice(int voice);
    void fill(Sequence& sequence);
    // The sequence the voice plays: its own in 2D mode, the mono one in 1D.
    Sequence& sequenceOfVoice(int voice) noexcept;
    static int stepCountFor(float steps) noexcept;

    Sequence monoSequence{};
    std::array<Sequence, numVoices> voiceSequences{};
    int monoIndex = 0;
    int monoCount = defaultSteps;
    float monoProbability = 1.0f;
    std::array<int, numVoices> voiceIndices{};
    std::array<int, numVoices> voiceCounts{};
    std::array<float, numVoices> voiceProbabilities{};
    bool twoDimensional = false;
    float held = 0.0f;
    gam::RNGLinCon values;
    gam::RNGMulCon probabilities;

    std::unique_ptr<ModulationSlider> stepsSlider;
    std::unique_ptr<ModulationSlider> randomSlider;
    std::unique_ptr<ModulationSlider> slewSlider;
    std::unique_ptr<Trigger> resetTrigger;
    std::unique_ptr<Trigger> randomizeTrigger;
    std::unique_ptr<EffectIconButton> dimensionButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LoopingRandomModulator)
};
