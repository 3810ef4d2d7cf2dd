#pragma once

#include "modulation/ModulationController.h"
#include "modulation/ModulationOutput.h"
#include "processor/handoff/QMSnapshot.h"
#include "synth/QMVoiceRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class ModulationManager;
class Modulator;

// One frame of the modulation row: the controller (which owns the modulator) and the modulator's outputs.
// The audio thread turns the modulator's values into output values; the message thread keeps the outputs
// in step with the modulator, lays them out, saves them and remembers the cables of earlier types.
class ModulationComponent : public juce::Component
{
public:
    static constexpr int startWidth = 100;
    static constexpr int startHeight = 144;
    static constexpr int numCacheSlots = 33;
    static constexpr int numSourceIndices = 32;
    static constexpr int maxFrames = 16;
    static constexpr int noOutputIndex = 999;

    // Layout.
    static constexpr int outputY = 30;
    static constexpr int outputGap = 3;
    static constexpr int titleItemGap = 3;
    static constexpr int expandedTitleReserve = 27;
    static constexpr int comboItemY = 2;
    static constexpr int titleItemY = 5;

    // Painting.
    static constexpr float cornerRadius = 5.0f;
    static constexpr int footerHeight = 16;
    static constexpr int dividerY = 32;
    static constexpr int groupLineOffset = 3;
    static constexpr juce::uint32 disabledKnobColour = 0xff555555;
    static constexpr juce::uint32 knobOutlineColour = 0xff393939;
    static constexpr float saturation = 0.5f;
    static constexpr float brightness = 0.5f;

    enum MenuId
    {
        duplicateId = 1,
        removeId = 2,
        resetId = 3,
        randomizeId = 4,
        lockId = 5,
        unlockId = 6
    };

    using VoiceStep = void (ModulationComponent::*)(QMVoiceRecord&, int);

    ModulationComponent(ModulationManager& manager, int type);
    ~ModulationComponent() override;

    // --- audio thread ---------------------------------------------------------------------------------
    // The steps over the frame's own published output list.
    void tickMono(QMVoiceRecord& input) noexcept;
    void tickVoice(QMVoiceRecord& input, int voice) noexcept;
    // The steps the row's clocks run, over the modulator and outputs of the row it acquired.
    void stepMono(QMVoiceRecord& input, Modulator& modulator, const std::vector<ModulationOutput*>& outputs,
                  bool byIndex) noexcept;
    void stepVoice(QMVoiceRecord& input, int voice, Modulator& modulator,
                   const std::vector<ModulationOutput*>& outputs, bool byIndex) noexcept;
    // The same, writing only the outputs at the given ascending positions (the others keep their values).
    void stepMono(QMVoiceRecord& input, Modulator& modulator, const std::vector<ModulationOutput*>& outputs,
                  const std::vector<int>& positions, bool byIndex) noexcept;
    void stepVoice(QMVoiceRecord& input, int voice, Modulator& modulator,
                   const std::vector<ModulationOutput*>& outputs, const std::vector<int>& positions,
                   bool byIndex) noexcept;
    // The per-voice step the row calls: tickVoice, or nothing while the frame is mono.
    VoiceStep getVoiceStep() const noexcept
    {
        return voiceStepOn.load(std::memory_order_acquire) ? &ModulationComponent::tickVoice
                                                           : &ModulationComponent::skipVoiceStep;
    }
    void runVoiceStep(QMVoiceRecord& input, int voice) noexcept { (this->*getVoiceStep())(input, voice); }
    float getLastValue() const noexcept { return lastValue.load(std::memory_order_relaxed); }

    // --- message thread -------------------------------------------------------------------------------
    void setMono(bool mono);

    void addOutput();
    void rebuildOutputs();
    void layoutOutputs();
    void updateOutputNames();
    int countOutputsWithIndex(int index) const;
    int getNumOutputComponents() const noexcept { return outputs.size(); }
    ModulationOutput* getOutput(int position) const noexcept { return outputs[position]; }
    PinComponent* getOutputSource(int position) const;
    // 1-based position of the output with that source pin; 0 when none.
    int indexOfOutputSource(const PinComponent* source) const;
    bool isOutputConnected(const ModulationOutput& output) const;

    void setIndex(int newIndex) noexcept { index = newIndex; }
    int getIndex() const noexcept { return index; }
    ModulationController* getController() const noexcept { return controller.get(); }
    Modulator* getModulator() const noexcept { return controller->getModulator(); }
    juce::Colour getColour() const noexcept { return colour; }
    void setColour(juce::Colour c);
    using juce::Component::setColour;
    void setMinimised(bool shouldBeMinimised);
    bool isMinimised() const noexcept { return minimised; }

    void refreshControls();
    void applyColours();

    void writeToXml(juce::XmlElement& element);
    void restoreFromXml(const juce::XmlElement& element);

    void cacheCurrentState();
    void restoreCachedConnections(int outputCount);
    const juce::XmlElement& getCachedState(int slot) const { return *stateCache[(size_t)slot]; }

    void lockModulator() { controller->lockModulator(); }
    void unlockModulator() { controller->unlockModulator(); }
    void randomizeModulator() { controller->randomizeModulator(); }
    void resetModulator() { controller->resetModulator(); }

    // The frame menu's items for this frame, and what its results do.
    juce::PopupMenu buildMenu() const;
    void handleMenuResult(int result);

    bool isBusy() const noexcept { return busy.load(std::memory_order_acquire); }
    void setBusy(bool isBusy) noexcept { busy.store(isBusy, std::memory_order_release); }
    bool isIndexConnected(int source) const
    {
        return source >= 0 && source < numSourceIndices && indexConnected[(size_t)source];
    }
    bool isDragging() const noexcept { return dragging; }
    // Frees output lists and outputs that the audio thread has left.
    void collectRetired();

    bool restoring = false;
    juce::ComponentAnimator animator;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // Macro and MIDI Input carry one source per output index.
    bool groupsByIndex() const;
    const juce::OwnedArray<ModulationOutput>& getOutputs() const noexcept { return outputs; }

private:
    void skipVoiceStep(QMVoiceRecord&, int) noexcept {}
    // A step writing the outputs at a range of ascending positions in the list.
    template <typename Positions>
    void stepMonoAt(QMVoiceRecord& input, Modulator& modulator, const std::vector<ModulationOutput*>& list,
                    const Positions& positions, bool byIndex) noexcept;
    template <typename Positions>
    void stepVoiceAt(QMVoiceRecord& input, int voice, Modulator& modulator,
                     const std::vector<ModulationOutput*>& list, const Positions& positions,
                     bool byIndex) noexcept;
    bool isRowOwned() const;
    bool isInTitle(const juce::MouseEvent& e) const;
    std::unique_ptr<ModulationOutput> makeOutput(int outputIndex);
    void insertOutput(int position, std::unique_ptr<ModulationOutput> output);
    void deleteOutput(int position);
    void deleteAllOutputs();
    void publishOutputs();
    void rebuildGroups(int numOutputs);
    void rebuildSharedValue();
    void placeTitleBarItems();

    juce::OwnedArray<ModulationOutput> outputs;
    // The output list as the frame's own steps read it; outputs leaving it are retired through the row.
    QMSnapshot<std::vector<ModulationOutput*>> audioOutputs;
    std::atomic<bool> voiceStepOn{true};
    int index = 0;
    std::array<std::unique_ptr<juce::XmlElement>, numCacheSlots> stateCache;
    std::atomic<bool> busy{false};
    bool dragging = false;
    ModulationManager& manager;
    std::atomic<float> lastValue{0.0f};
    std::unique_ptr<ModulationController> controller;
    juce::Colour colour;
    bool bipolar = true;
    bool tempoSync = false;
    bool minimised = false;
    juce::Point<int> dragStart;
    std::array<bool, numSourceIndices> indexConnected{};

    JUCE_DECLARE_WEAK_REFERENCEABLE(ModulationComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ModulationComponent)
};
