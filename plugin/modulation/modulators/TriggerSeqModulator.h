#pragma once

#include "gui/QMTriggerGrid.h"
#include "modulation/modulators/SequencerModulator.h"

#include <array>
#include <memory>

// Modulator type 19, the "Gate Sequencer": 16 on/off steps in a 4 x 4 grid. Output "G" is the gate of the
// current step times AMP, "T" 1 for the one tick after the playhead landed on a step that is on. Both show
// the state the previous tick reached.
class TriggerSeqModulator : public SequencerModulator
{
public:
    static constexpr int typeNumber = 19;
    static constexpr int gateOutput = 0;
    static constexpr int triggerOutput = 1;
    static constexpr int gridY = 41;

    TriggerSeqModulator(ModulationManager& manager, ModulationComponent* frame);
    ~TriggerSeqModulator() override;

    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    int getNumOutputs() const override { return 2; }

    float tickUnipolar() override;
    float tickUnipolarForVoice(int voice) override;
    float tickBipolar() override { return tickUnipolar() - 0.5f; }
    float tickBipolarForVoice(int voice) override { return tickUnipolarForVoice(voice) - 0.5f; }

    QMTriggerGrid& getGrid() const noexcept { return *grid; }
    float getMonoGate() const noexcept { return mono.gate; }

protected:
    QMSteppedSequencer& model() override { return *grid; }
    void landed(bool jump) override;
    void landedVoice(int voice, bool jump) override;
    void refreshOwn() override;
    juce::String valueText(int step) const override;
    void readValue(int step, const juce::String& token) override;

private:
    struct GateState
    {
        float gate = 0.0f;
        bool pending = false;
    };

    float mainValue(const GateState& state, float amplitude, bool bipolar) const noexcept
    {
        return amplitude * (bipolar ? state.gate - 0.5f : state.gate);
    }

    GateState mono;
    std::array<GateState, numVoices> voices{};
    std::unique_ptr<QMTriggerGrid> grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TriggerSeqModulator)
};
