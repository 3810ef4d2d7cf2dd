#pragma once

#include "processor/handoff/QMRequest.h"
#include "processor/handoff/QMRequestQueue.h"
#include "processor/parameters/ModulationPinRegistry.h"
#include "synth/QMVoiceRecord.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QMPluginProcessor;
class QMGlobalSettings;
class QMADSR;
class QMInterpolatorLinear;
struct QMColourScheme;
class ConnectorComponent;
class PinComponent;
class ModulationPinBase;
class QMParamControl;
class ModulationComponent;
namespace juce
{
class MouseEvent;
}

// The modulation row. Until modulators exist it holds the flags, the tempo, the two modulation clocks
// and the global settings; its ticks keep time but move no values.
class ModulationManager : public ModulationPinRegistry
{
public:
    static constexpr int numVoices = 16;
    static constexpr int monoTickInterval = 8;
    static constexpr double highestOversampledRate = 384000.0;

    explicit ModulationManager(QMPluginProcessor& processor);
    ~ModulationManager() override;

    std::atomic<bool> freeze{false};
    std::atomic<bool> mute{false};
    // Set each block from "LegatoMod": true when it is off, so legato notes restart the modulators.
    std::atomic<bool> perNoteRetrigger{false};
    std::atomic<float> tempo{120.0f};
    std::int32_t controlTickCounter = 0;
    std::int32_t refreshCounter = 0;
    std::int32_t refreshInterval = 100;
    std::array<std::int32_t, numVoices> voiceCounters{};
    std::array<std::int32_t, numVoices> voiceRefreshCounters{};
    const QMColourScheme* colourScheme = nullptr;

    // Links the scheme and gives every registered pin its pin colour.
    void setColourScheme(const QMColourScheme* scheme);

    // --- the row's pin list (message thread) ----------------------------------------------------
    // Every main pin, targets and outputs; not owned. A pin takes the scheme's pin colour when added.
    std::unique_ptr<ModulationPinBase> createMainPin() override;
    void addPin(PinComponent* pin);
    void addPinIfAbsent(PinComponent* pin);
    void removePin(ModulationPinBase* pin) override;
    const std::vector<PinComponent*>& getPins() const noexcept { return pins; }
    // Frees the source lists the audio thread has left behind (the processor's timer).
    void collectRetiredSources();

    // --- cable dragging from a pin (message thread) ---------------------------------------------
    void beginCableDrag(PinComponent* pin, bool asTarget);
    void dragCable(const juce::MouseEvent& event);
    void endCableDrag(const juce::MouseEvent& event);
    // Takes a connected cable out of the row: its source leaves the target's source list.
    void removeConnector(ConnectorComponent* cable);
    // Moves the connected cables with their frames (after a scroll or a layout change).
    void updateConnectorPositions();
    // Lays the row out again; with full false only the positions and the cables.
    void updateLayout(bool full);
    // What the row's footer shows; cables can be dragged only in mode 0.
    int footerMode = 0;

    // --- requests from the editor to the audio side ---------------------------------------------
    static constexpr std::size_t requestCapacity = 256;
    // Message thread: queues a request for the next mono step; false (dropped) when the queue is full.
    bool postRequest(const QMRequest& request) noexcept { return requests.push(request); }

    // Panel controls whose parameter is assigned to a host macro parameter, each with its macro's index
    // (message thread).
    std::vector<std::pair<QMParamControl*, int>> macroAssignments;
    // Drops a control's entry; a control leaving the panel calls it.
    void removeMacroAssignment(const QMParamControl* control);
    // The macro a control is assigned to; -1 when none.
    int getMacroAssignment(const QMParamControl* control) const
    {
        for (const auto& [assigned, macro] : macroAssignments)
            if (assigned == control)
                return macro;
        return -1;
    }

    // Tells the host the plug-in's state changed: "StateChanged" 1 then 0, each notified; nothing until the
    // processor has that parameter.
    void signalStateChangeToHost();

    // --- what the frames ask of the row (message thread) ----------------------------------------
    // Until the row keeps its own cable list, a cable is the source's entry in its target's source list.
    bool isPinConnected(const PinComponent* pin) const;
    bool areConnected(const PinComponent* source, const PinComponent* target) const;
    void connectPins(PinComponent* source, PinComponent* target);
    // Takes every cable that starts at the pin, or at one of the frame's outputs, out of the row.
    void removeConnectionsOfPin(const PinComponent* source);
    void removeConnectionsOfOutputs(const ModulationComponent& frame);
    // The first pin of the list with that parameter XML name; nullptr when none.
    PinComponent* findPinByXmlName(const juce::String& xmlName) const;
    // "modulation": the frame under "mods", its cables to parameters and modulator inputs under
    // "connections".
    juce::XmlElement writeModulatorSnapshot(ModulationComponent& frame) const;
    // The row's frame list arrives with the row component; until then these do nothing.
    int getNumFrames() const { return 0; }
    void duplicateModulator(ModulationComponent*) {}
    void removeModulator(ModulationComponent*) {}
    void beginFrameDrag(ModulationComponent*) {}
    void reorderDuringDrag(ModulationComponent*) {}
    void finishFrameDrag(ModulationComponent*) {}
    // Switches the side strip's collapse-all toggle off without notification.
    void switchOffCollapseAll() {}

    // What tells the row whether a voice sounds: the instrument, unless a test hands in its own.
    class VoiceActivity
    {
    public:
        virtual ~VoiceActivity() = default;
        virtual bool isVoiceActive(int voice) = 0;
    };
    void setVoiceActivity(VoiceActivity* source) noexcept { voiceActivity = source; }
    // Message thread: holds the instrument's voice lock only to read the one voice's flag.
    bool isVoiceActive(int voice) const;
    void setFirstFrameToMacroModulator() {}
    void randomize() {}
    void writeToXml(juce::XmlElement&) const {}
    void restoreFromXml(const juce::XmlElement&) {}
    void resetModulators() {}

    // --- the clocks (audio thread) --------------------------------------------------------------
    // Once per host sample: the frames tick every 8 calls, the modulators re-read their controls every
    // refreshInterval calls, and then true asks the processor to re-apply its parameters.
    bool tickModulation(ModulationInput& input);
    // Once per voice sample: the voice's step every voiceTickInterval() samples; true every
    // refreshInterval samples asks the voice to re-read its parameters.
    bool tickVoice(QMVoiceRecord& record, int voice);
    // 16 times the oversampling factor in use, so the voice step comes about every 16 host samples.
    int voiceTickInterval() const;

    void resetVoice(int voice);
    void noteOnForVoice(int voice);
    void noteOffForVoice(int voice);
    void setDisplayVoice(int voice);
    void resetPhases();
    void resetCounters();
    // After a restore, on the message thread while frozen: clears the processor's record and restarts
    // every clock from phase 0.
    void resetAllModulation();
    void refreshParameters(bool force);
    void refreshParametersForVoice(int voice);

    // The master envelope's hold on a voice envelope: copies its settings in and returns its velocity
    // depth; 1 while the row has no master envelope.
    float getMasterEnvelopeValue(QMADSR& voiceEnvelope, QMInterpolatorLinear& voiceSustain);

    QMGlobalSettings& getGlobalSettings() noexcept { return *globalSettings; }
    QMPluginProcessor& getProcessor() const noexcept { return processor; }

private:
    static int clampVoice(int voice) noexcept { return juce::jlimit(0, numVoices - 1, voice); }

    QMPluginProcessor& processor;
    QMRequestQueue<QMRequest, requestCapacity> requests;
    // Declared before anything that owns pins, so pins leaving with their owners still find it.
    std::vector<PinComponent*> pins;
    std::unique_ptr<QMGlobalSettings> globalSettings;
    VoiceActivity* voiceActivity = nullptr;
};
