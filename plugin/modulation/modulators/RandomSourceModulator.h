#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulatorLFO.h"

#include <array>
#include <cstdint>

// The base of the random sources: a step clock per sequence that follows the LFO's rate and PHASE and
// signals one step per LFO cycle, and a slew smoother per sequence whose time scales with the step time.
// The LFO's own accumulators keep their rate and phase but are not ticked.
class RandomSourceModulator : public ModulatorLFO
{
public:
    RandomSourceModulator(ModulationManager& manager, ModulationComponent* frame);
    ~RandomSourceModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;
    void setDomain(gam::Domain& domain) override;

    const Accumulator& getMonoClock() const noexcept { return monoClock; }
    const Accumulator& getVoiceClock(int voice) const noexcept { return voiceClocks[voiceSlot(voice)]; }
    const QMInterpolator& getMonoSmoother() const noexcept { return monoSmoother; }
    const QMInterpolator& getVoiceSmoother(int voice) const noexcept { return voiceSmoothers[voiceSlot(voice)]; }
    float getStepTime() const noexcept { return stepTime; }

    juce::Image createIcon(juce::Colour colour) override;

    static constexpr int iconSize = 100;

protected:
    // Scaled output of a slewed value w in [-1, 1): unipolar (w + 1) / 2, bipolar w / 2, in double.
    static float unipolar(float w) noexcept { return (float)(((double)w + 1.0) * 0.5); }
    static float bipolar(float w) noexcept { return (float)((double)w * 0.5); }

    // The LFO's phase restart, then the step clock takes the same phase.
    void restartClock();
    void restartVoiceClock(int voice);

    // The type's SLEW, or null for a type without slew.
    virtual QMParameter* getSlewParameter() const { return nullptr; }
    // The type's own refresh steps after the common ones.
    virtual void refreshOwn() {}
    virtual void refreshOwnForVoice(int voice) { juce::ignoreUnused(voice); }

    Accumulator monoClock;
    std::array<Accumulator, numVoices> voiceClocks;
    QMInterpolator monoSmoother;
    std::array<QMInterpolator, numVoices> voiceSmoothers;
    // 1 / the clock frequency last set, 0 when that was not above 0; shared by every sequence.
    float stepTime = 0.0f;

private:
    // Moves the clock by the change of PHASE since the last refresh.
    void refreshClock(Accumulator& clock, const Accumulator& lfo, QMInterpolator& smoother, float slew);

    float monoClockOffset = 0.0f;
    std::array<float, numVoices> voiceClockOffsets{};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RandomSourceModulator)
};
