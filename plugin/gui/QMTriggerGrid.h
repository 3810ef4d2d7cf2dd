#pragma once

#include "gui/QMSteppedSequencer.h"
#include "gui/StepSeqButton.h"
#include "gui/StepSeqButtonSkin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>

class ModulationManager;

// The Gate Sequencer's 4 x 4 grid of step cells ("Button0".."Button15", row by row). A click switches a
// step's gate; the cell under the mono playhead is highlighted and a dot per sounding voice marks that
// voice's step.
class QMTriggerGrid : public juce::Component, public QMSteppedSequencer, public juce::Button::Listener
{
public:
    static constexpr int cellSize = 19;
    static constexpr int cellsPerRow = 4;
    static constexpr int gridSize = cellSize * cellsPerRow;
    static constexpr float dotSize = 3.0f;
    static constexpr float dotRadius = 3.0f;
    static constexpr float dotAngleStep = 1289.15503904375f;
    static constexpr int dotColourId = 0;
    static constexpr int frameColourId = 1;

    explicit QMTriggerGrid(ModulationManager* owner);
    ~QMTriggerGrid() override;

    void advance(bool turning) override;

    // Clears every highlight, then lights the cell at index when it lies in 0..15.
    void setCurrentStep(int index);
    // The gate at the mono playhead or a voice's, 0 or 1 (audio thread).
    float getGate() const noexcept { return gateAt(getCurrentStep()); }
    float getVoiceGate(int voice) const noexcept { return gateAt(getVoiceStep(voice)); }
    float gateAt(int step) const noexcept
    {
        return step >= 0 && step < numSteps && gates[(size_t)step].load(std::memory_order_relaxed) ? 1.0f
                                                                                                   : 0.0f;
    }
    std::array<std::atomic<bool>, numSteps>& getGates() noexcept { return gates; }
    void setVoiceDotsHidden(bool hidden);
    bool areVoiceDotsHidden() const noexcept { return voiceDotsHidden.load(std::memory_order_relaxed); }

    StepSeqButton& getCell(int index) const { return *cells[(size_t)juce::jlimit(0, numSteps - 1, index)]; }
    StepSeqButtonSkin& getSkin() const noexcept { return *skin; }

    void buttonClicked(juce::Button* button) override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    std::array<std::atomic<bool>, numSteps> gates{};
    std::atomic<bool> voiceDotsHidden{false};
    ModulationManager* owner = nullptr;
    std::shared_ptr<StepSeqButtonSkin> skin;
    std::array<std::unique_ptr<StepSeqButton>, numSteps> cells;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMTriggerGrid)
};
