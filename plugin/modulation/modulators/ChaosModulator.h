/*
 * Turns a clock into a slewed chain of logistic map values. A tick asks the clock whether a cycle
 * has ended, takes a new target from the map if so, and reads the smoother in either case. The
 * base class supplies the clocks and smoothers, while this class adds the maps and answers the
 * base's hooks for refreshing and for the slew parameter.
 */
#pragma once

#include "modulation/modulators/RandomSourceModulator.h"
#include "synth/QMLogisticMap.h"

#include <array>
#include <memory>

// Modulator type 15, "Chaos": a logistic map stepped once per LFO cycle, with slew. Its output is 0..1 in
// both positions of the uni/bi switch.
class ChaosModulator : public RandomSourceModulator
{
public:
    static constexpr int typeNumber = 15;
    // A logistic map that reaches 0 or 1 stays at 0 from then on, so the restart value has to lie
    // strictly between them.
    static constexpr float restartState = 0.6f;

    ChaosModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ChaosModulator() override;

    float tickUnipolar() override { return tick(monoClock, monoMap, monoSmoother); }
    float tickUnipolarForVoice(int voice) override
    {
        // One slot picks the clock, the map and the smoother, so the three belong to the same
        // voice.
        const auto v = voiceSlot(voice);
        return tick(voiceClocks[v], voiceMaps[v], voiceSmoothers[v]);
    }
    float tickBipolar() override { return tickUnipolar(); }
    float tickBipolarForVoice(int voice) override { return tickUnipolarForVoice(voice); }

    void resetPhase() override;
    void resetPhaseForVoice(int voice) override;

    const QMLogisticMap& getMonoMap() const noexcept { return monoMap; }
    const QMLogisticMap& getVoiceMap(int voice) const noexcept { return voiceMaps[voiceSlot(voice)]; }
    ModulationSlider& getChaosSlider() const noexcept { return *chaosSlider; }
    ModulationSlider& getSlewSlider() const noexcept { return *slewSlider; }

protected:
    QMParameter* getSlewParameter() const override { return slewSlider->getParameter(); }
    void refreshOwn() override;
    void refreshOwnForVoice(int voice) override;

private:
    static float tick(Accumulator& clock, QMLogisticMap& map, QMInterpolator& smoother)
    {
        // The new target is set before the smoother is read, so it already counts in this tick.
        // Between cycles the smoother keeps moving to the old target.
        if (clock.cycle())
            smoother.setTarget(map.next());
        return smoother.getNextValue();
    }

    QMLogisticMap monoMap;
    std::array<QMLogisticMap, numVoices> voiceMaps;
    std::unique_ptr<ModulationSlider> chaosSlider;
    std::unique_ptr<ModulationSlider> slewSlider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ChaosModulator)
};
