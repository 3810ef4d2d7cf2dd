#pragma once

#include "modulation/Modulator.h"

#include "gam/LFO.h"

#include <array>
#include <cstdint>
#include <memory>

class EffectUniBiButton;
class QMParameterModulationFrequency;
class QMTempoSync;
class Trigger;

// The base of the cyclic modulators: a rate FREQ in Hz or as a division of the host tempo, a PHASE offset,
// the tempo-sync and uni/bi switches, a TRIG input that restarts the phase, and one 32-bit phase
// accumulator for the mono value and one per voice. The mono accumulator advances once every 8 host
// samples and a voice's once every 16, which is why their frequencies carry those factors.
class ModulatorLFO : public Modulator
{
public:
    using Accumulator = gam::LFO<gam::phsInc::Loop, gam::DomainObserver>;

    static constexpr float monoTicksPerSample = 8.0f;
    static constexpr float voiceTicksPerSample = 16.0f;
    static constexpr double cycle = 4294967296.0;
    static constexpr int numRateDivisions = 20;

    // Panel.
    static constexpr int knobY = 32;
    static constexpr int switchY = 72;
    static constexpr int triggerX = 7;
    static constexpr int triggerY = 38;
    static constexpr int knobSize = 50;
    static constexpr int panelMargin = 3;

    ModulatorLFO(ModulationManager& manager, ModulationComponent* frame);
    ~ModulatorLFO() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    void resetPhase() override;
    void resetPhaseForVoice(int voice) override;
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;
    void retrigger(Trigger* source) override;
    void retriggerVoice(Trigger* source, int voice) override;

    // The waveform at the accumulator's phase, then the phase advances: 0..1, or -0.5..0.5.
    virtual float tickUnipolar() = 0;
    virtual float tickUnipolarForVoice(int voice) = 0;
    virtual float tickBipolar() = 0;
    virtual float tickBipolarForVoice(int voice) = 0;

    std::uint32_t updatePhaseIncrement();
    std::uint32_t updatePhaseIncrementForVoice(int voice);
    void updatePhaseOffset();
    void updatePhaseOffsetForVoice(int voice);
    // Binds the mono and voice accumulators to the domain.
    void setDomain(gam::Domain& domain) override;

    // --- message thread -------------------------------------------------------------------------------
    void applyColours() override;
    void refreshControls() override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    const Accumulator& getMonoAccumulator() const noexcept { return monoPhase; }
    const Accumulator& getVoiceAccumulator(int voice) const noexcept { return voicePhases[voiceSlot(voice)]; }
    ModulationSlider& getFrequencySlider() const noexcept { return *frequencySlider; }
    // Not after removePhaseSlider.
    ModulationSlider& getPhaseSlider() const noexcept { return *phaseSlider; }
    EffectUniBiButton& getUniBiButton() const noexcept { return *uniBiButton; }
    Trigger& getTrigger() const noexcept { return *trigger; }

    // The float with the bit pattern (u >> 9) | 0x40000000: 2 + u / 2^31, in [2, 4).
    static float phaseToFloat(std::uint32_t u) noexcept;

protected:
    // Lays out the panel with the given knobs right of PHASE and sets its width.
    void finishPanel(juce::Component* lastKnob);
    // For types without a phase: PHASE leaves the panel, its lists and the row's pins. Afterwards only
    // overrides that never read PHASE may run (resetPhase, the refreshes).
    void removePhaseSlider();

    static size_t voiceSlot(int voice) noexcept { return (size_t)juce::jlimit(0, numVoices - 1, voice); }
    Accumulator& voiceAccumulator(int voice) noexcept { return voicePhases[voiceSlot(voice)]; }
    // Moves an accumulator's phase by the change of a phase offset since the one remembered.
    static void shiftPhase(Accumulator& accumulator, float& remembered, float offset);

    Accumulator monoPhase;
    std::array<Accumulator, numVoices> voicePhases;

private:
    float rateFor(float scaled, float normalised) const;
    bool isBipolar() const;
    // Applied on the audio thread from the row's request queue after a knob moved.
    static void refreshFromKnob(void* lfo, std::int32_t) noexcept;

    float monoOffset = 0.0f;
    std::array<float, numVoices> voiceOffsets{};
    std::unique_ptr<ModulationSlider> frequencySlider;
    std::unique_ptr<ModulationSlider> phaseSlider;
    std::unique_ptr<EffectUniBiButton> uniBiButton;
    std::unique_ptr<Trigger> trigger;
    QMParameterModulationFrequency* frequencyParameter = nullptr;
    QMTempoSync* tempo = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulatorLFO)
};
