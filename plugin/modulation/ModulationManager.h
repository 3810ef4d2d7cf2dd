#pragma once

#include "modulation/PublishedModulationRow.h"
#include "modulation/QMSideControls.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/handoff/QMRequest.h"
#include "processor/handoff/QMRequestQueue.h"
#include "processor/handoff/QMSnapshot.h"
#include "processor/parameters/ModulationPinRegistry.h"
#include "synth/QMVoiceRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QMPluginProcessor;
class QMGlobalSettingsManager;
class QMKeyboardManager;
class QMADSR;
class QMInterpolatorLinear;
struct QMColourScheme;
class ConnectorComponent;
class PinComponent;
class ModulationPinBase;
class QMParamControl;
class ModulationComponent;
class ModulationViewport;
class ModulationHeader;
class QMAddModuleButton;
class QMLookAndFeel;
class MasterADSRModulator;
class Modulator;
class ModulationOutput;

// The modulation row: the strip of modulator frames in a sideways-scrolling viewport, the add button, the
// pins and the cables between them, the flags, the tempo, the two modulation clocks and the global
// settings. The processor owns it; an editor only shows it. After every edit the row publishes what the
// clocks walk as one immutable snapshot; the processor acquires it once per block.
class ModulationManager : public juce::Component, public juce::Button::Listener, public ModulationPinRegistry
{
public:
    static constexpr int numVoices = 16;
    static constexpr int monoTickInterval = 8;
    static constexpr double highestOversampledRate = 384000.0;

    // Layout of the row.
    static constexpr int maxFrames = 16;
    static constexpr int numFrameColours = 8;
    static constexpr int fixedFrames = 3;
    static constexpr int frameGap = 16;
    static constexpr int rowTop = 5;
    static constexpr int sideStripX = 16;
    static constexpr int sideStripWidth = 48;
    static constexpr int sideStripHeight = 128;
    // The strip stays put; the frames scroll in the viewport right of it, the first 16 px clear of it.
    static constexpr int viewportX = sideStripX + sideStripWidth;
    static constexpr int firstFrameX = sideStripWidth + 2 * frameGap - viewportX;
    static constexpr int addButtonWidth = 30;
    static constexpr int addButtonHeight = 128;
    static constexpr int contentHeight = 146;
    static constexpr int viewportFromBottom = 202;
    static constexpr int settingsFromBottom = 48;
    static constexpr int settingsHeight = 24;
    static constexpr int glideMilliseconds = 400;
    static constexpr double glideEndSpeed = 0.2;
    static constexpr juce::uint32 rowBackgroundColour = 0xff222222;
    static constexpr int rowBackgroundColourId = 0x1000400;
    static constexpr int addButtonBackgroundColourId = 0x1001311;
    static constexpr int addButtonOutlineColourId = 0x1001200;
    static constexpr std::array<juce::uint32, numFrameColours> frameColours{
        0xffffffff, 0xffe32f34, 0xff11a3f7, 0xffecc63b, 0xff119033, 0xffff1493, 0xff9b26f9, 0xffe88b37};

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
    std::array<std::uint32_t, numVoices> voiceStepCounts{};
    const QMColourScheme* colourScheme = nullptr;

    // Links the scheme and gives every registered pin its pin colour.
    void setColourScheme(const QMColourScheme* scheme);

    // --- the row's pin list (message thread) ----------------------------------------------------
    // Every main pin, targets and outputs; not owned. A pin takes the scheme's pin colour when added.
    std::unique_ptr<ModulationPinBase> createMainPin() override;
    void addPin(PinComponent* pin);
    void addPinIfAbsent(PinComponent* pin);
    void removePin(ModulationPinBase* pin) override;
    // The instance is going down: nothing is published any more (pins of rows torn down before this
    // one leave without a new snapshot).
    void beginTeardown() noexcept { tearingDown = true; }
    // Teardown only, with the audio side stopped: deletes the cables and frees what left the row now,
    // while the effect rows, whose pins cables end on and which retired effects point back to, exist.
    void freeForTeardown()
    {
        deleteAllCables();
        retired.clear();
    }
    const std::vector<PinComponent*>& getPins() const noexcept { return pins; }
    // Frees what left the row once no published row and no queued request can reach it (the processor's
    // timer).
    void collectRetiredSources();
    // Keeps a frame, modulator, output or effect that left the row until collectRetiredSources may free
    // it; its pins (those it names, its children's, and ownedPins) leave the pin list at once and the row
    // is published without them.
    void retire(std::unique_ptr<juce::Component> object, std::vector<PinComponent*> ownedPins = {});
    std::size_t getNumRetired() const noexcept { return retired.size(); }

    // --- cables (message thread) ----------------------------------------------------------------
    // Exactly one of source and target is given: the end that stays fixed while the other follows the mouse.
    void beginCableDrag(PinComponent* source, PinComponent* target, const juce::MouseEvent& event);
    void dragCable(const juce::MouseEvent& event);
    void endCableDrag(const juce::MouseEvent& event);
    // Takes a cable out of the list and its source out of its target's source list; does not delete it.
    void removeConnector(ConnectorComponent* cable);
    // Deletes every cable the test picks; returns how many went.
    int deleteCablesWhere(const std::function<bool(const ConnectorComponent&)>& picks);
    // Moves the connected cables with their pins (after a scroll or a layout change) and gives each the
    // colour of its source's frame.
    void updateConnectorPositions();
    // Shows each cable unless the row hides cables or an end is hidden or scrolled out of its row's view.
    void updateConnectorVisibility();
    bool isCableShown(const ConnectorComponent& cable) const;
    // The first showing pin whose bounds hold the point, given in the row's own coordinates.
    PinComponent* getPinAt(juce::Point<float> point) const;
    const std::vector<std::unique_ptr<ConnectorComponent>>& getCables() const noexcept { return cables; }
    ConnectorComponent* getDraggedCable() const noexcept { return draggedCable.get(); }
    // A replaced modulator's cables: sliders and buttons by XML key, triggers by position.
    void moveModulatorConnections(const Modulator& oldModulator, const Modulator& newModulator);
    // Lays the row out: frames from x = 80 with their indices and colours, the add button after them, the
    // viewport at the bottom; with rebuildPins the frames' outputs are rebuilt first. Nothing while frozen;
    // while a frame is dragged only the cables move. Ends by telling the host the state changed.
    void updateLayout(bool rebuildPins);
    // What the row's footer shows; cables can be dragged only in mode 0.
    int footerMode = 0;

    // --- requests from the editor to the audio side ---------------------------------------------
    static constexpr std::size_t requestCapacity = 256;
    // Message thread: queues a request for the next mono step; false (dropped) when the queue is full.
    // The owner is the component the request acts on (a modulator, a trigger); what leaves the row holding
    // it waits for the request to be taken. A request without an owner acts on nothing that can leave.
    bool postRequest(const QMRequest& request, const juce::Component* owner = nullptr) noexcept;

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
    // True when some cable has the pin as source or target.
    bool isPinConnected(const PinComponent* pin) const;
    bool areConnected(const PinComponent* source, const PinComponent* target) const;
    // Makes the connection: a new cable and the source in the target's list; an equal cable is not doubled.
    void connectPins(PinComponent* source, PinComponent* target);
    // Takes every cable that starts at the pin, or at one of the frame's outputs, out of the row.
    void removeConnectionsOfPin(const PinComponent* source);
    void removeConnectionsOfOutputs(const ModulationComponent& frame);
    // The first pin of the list with that parameter XML name, an effect's only when no other pin has it;
    // nullptr when none.
    PinComponent* findPinByXmlName(const juce::String& xmlName) const;
    // "modulation": the frame under "mods", its cables to parameters and modulator inputs under
    // "connections".
    juce::XmlElement writeModulatorSnapshot(ModulationComponent& frame) const;

    // --- the frames (message thread) ------------------------------------------------------------
    int getNumFrames() const noexcept { return (int)frames.size(); }
    ModulationComponent* getFrame(int index) const noexcept
    {
        return index >= 0 && index < getNumFrames() ? frames[(size_t)index].get() : nullptr;
    }
    int indexOfFrame(const ModulationComponent* frame) const;
    bool isFull() const noexcept { return getNumFrames() >= maxFrames; }
    // The default row: Sine LFO (Macro once the macro parameters exist), MIDI Input, Master ADSR, Sine LFO.
    void resetModulators();
    // Appends a frame of a type 1-24 unless the row is full.
    void addModulator(int type);
    // Takes the frame; an index outside the list appends. Refused when the row is full.
    void insertFrame(std::unique_ptr<ModulationComponent> frame, int index);
    // A copy of the frame's type, state, outputs and minimised flag right after it; no cables.
    void duplicateModulator(ModulationComponent* frame);
    // Takes the frame and every cable at its outputs or its modulator's pins out of the row.
    void removeModulator(ModulationComponent* frame);
    void makeFirstFrameMacro();
    // Drag reordering; the first three frames never move.
    void beginFrameDrag(ModulationComponent* frame);
    void reorderDuringDrag(ModulationComponent* frame);
    void finishFrameDrag(ModulationComponent* frame);
    // Rebuilds every frame's outputs, then lays the row out.
    void refreshAllFrames();
    // Rebuilds every frame's outputs until a pass removes no cable.
    void rebuildAllOutputs();
    // An expanded frame switches the side strip's collapse toggle off without notification; cables hidden
    // by it show again, so the toggle and the row keep agreeing.
    void switchOffCollapseAll();
    // Every edit of the frames, their modulators, outputs, pins or cables ends here: the row is published to
    // the audio side.
    void rowChanged();
    // Message thread, before a pin that a published row named is freed: waits (bounded) until the audio
    // side holds no row older than the latest.
    void waitUntilAudioLeavesOlderRows();
    static constexpr juce::uint32 maxAudioRowWaitMs = 2000;
    // The row as last published (message thread).
    // The third frame's modulator when it is a master envelope; nullptr otherwise.
    MasterADSRModulator* getMasterAdsr() const;

    // --- bulk commands, colours and refresh -----------------------------------------------------
    void updateColours();
    void applyFrameColours();
    void updateAddButton();
    void resetFooterMode();
    void setCablesHidden(bool hidden);
    bool areCablesHidden() const noexcept { return cablesHidden; }
    void setFramesMinimised(bool minimised);
    void setAllFramesMuted(bool muted);
    void randomizeAll();
    void resetAllToDefaults();
    void lockAll();
    void unlockAll();
    // The editor's periodic refresh: the modulators' controls and the outputs' depth sliders.
    void refreshControls();
    // Fills a menu with the seven groups of add-menu types; item ids are the type numbers.
    static void buildModulatorTypeMenu(juce::PopupMenu& menu);
    // Handles a type-menu result: a type 1-24 is added, anything else ignored.
    void handleTypeMenuResult(int result);

    QMAddModuleButton& getAddButton() const noexcept { return *addButton; }
    ModulationViewport& getViewport() const noexcept { return *viewport; }
    juce::Component& getContent() noexcept { return content; }
    QMSideControls& getSideStrip() noexcept { return sideStrip; }
    ModulationHeader& getHeader() const noexcept { return *header; }
    juce::PopupMenu& getTypeMenu() noexcept { return typeMenu; }
    std::size_t getNumRetiredFrames() const;

    // juce::Component / juce::Button::Listener
    bool hitTest(int x, int y) override;
    void resized() override { updateLayout(false); }
    void buttonClicked(juce::Button* button) override;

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
    void randomize() { randomizeAll(); }

    // --- the "modulation" element of the state ----------------------------------------------------
    void writeToXml(juce::XmlElement& parent) const;
    void restoreFromXml(const juce::XmlElement& parent);
    // The frame whose modulator owns the pin (its sliders', buttons' or triggers' pins); -1 when none.
    int findModulatorIndexOfPin(const PinComponent* pin) const;
    // One "connection_" child of a saved row: made when its source and target are found, else skipped.
    void restoreConnection(const juce::XmlElement& connection);
    bool isMuted() const noexcept { return mute.load(std::memory_order_relaxed); }

    // --- the clocks (audio thread) --------------------------------------------------------------
    // Once per block, before the voices render: the row the block's ticks walk.
    void beginBlock() noexcept
    {
        audioThread.store(juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);
        audioRow = &rowSnapshot.acquire();
    }
    void endBlock() noexcept
    {
        audioRow = nullptr;
        rowSnapshot.release();
    }
    // Audio thread: the row of the current block; null before the first block.
    const PublishedModulationRow* getAudioRow() const noexcept { return audioRow; }
    // Once per host sample: the frames tick every 8 calls, the modulators re-read their controls every
    // refreshInterval calls, and then true asks the processor to re-apply its parameters.
    bool tickModulation(ModulationInput& input);
    // Once per voice sample: the voice's step every voiceTickInterval() samples; true every
    // refreshInterval samples asks the voice to re-read its parameters.
    bool tickVoice(QMVoiceRecord& record, int voice);
    // 16 times the oversampling factor in use, so the voice step comes about every 16 host samples.
    int voiceTickInterval() const;
    // How many of the voice's next tickVoice calls would only count, without a step or a refresh; 0 while
    // frozen. A voice counts them at once with countQuietVoiceTicks instead of calling tickVoice for each.
    int quietVoiceTicks(int voice) const;
    // As many tickVoice calls that only counted (at most quietVoiceTicks of them).
    void countQuietVoiceTicks(int voice, int ticks) noexcept
    {
        const auto slot = (size_t)clampVoice(voice);
        voiceCounters[slot] += ticks;
        voiceRefreshCounters[slot] += ticks;
    }

    // How many per-voice steps the voice has taken; a voice compares it to see whether a tick stepped.
    std::uint32_t voiceSteps(int voice) const noexcept { return voiceStepCounts[(size_t)clampVoice(voice)]; }

    // Both counters of the voice restart and every modulator restarts that voice's phase.
    void resetVoice(int voice);
    // A note's first per-voice step, at its start (after resetVoice and noteOnForVoice): the modulators'
    // first values and the voice's sums are in place before the voice reads its parameters. The clock
    // then holds it until the step that would have been its second, so the rest of the note keeps its
    // timing. Nothing while frozen.
    void startVoice(QMVoiceRecord& record, int voice) noexcept;
    void noteOnForVoice(int voice);
    void noteOffForVoice(int voice);
    void setDisplayVoice(int voice);
    void resetPhases();
    void resetCounters();
    // After a restore, on the message thread while frozen: clears the processor's record and restarts
    // every clock from phase 0, at once while no other thread plays blocks, else at the audio side's
    // first step after the freeze.
    void resetAllModulation();
    void refreshParameters(bool force);
    void refreshParametersForVoice(int voice);

    // The master envelope's hold on a voice envelope: copies its settings in and returns its velocity
    // depth; 1 while the row has no master envelope.
    float getMasterEnvelopeValue(QMADSR& voiceEnvelope, QMInterpolatorLinear& voiceSustain);

    // The voice the envelopes' mono value and display follow: the last one started.
    int getDisplayVoice() const noexcept { return displayVoice.load(std::memory_order_relaxed); }

    QMGlobalSettingsManager& getGlobalSettings() noexcept { return *globalSettings; }
    // The on-screen keyboard, kept for the processor's life; the MIDI Input modulator shows it.
    QMKeyboardManager& getKeyboardManager() const noexcept { return *keyboardManager; }
    QMPluginProcessor& getProcessor() const noexcept { return processor; }

private:
    static int clampVoice(int voice) noexcept { return juce::jlimit(0, numVoices - 1, voice); }
    void retireFrame(std::unique_ptr<ModulationComponent> frame);
    void deleteAllCables();
    void retargetCables(PinComponent* oldPin, PinComponent* newPin);
    void unhighlightPinsExcept(const PinComponent* a, const PinComponent* b);
    PublishedModulationRow buildSnapshot() const;
    // The steps of the clocks over one snapshot.
    void monoStep(const PublishedModulationRow& row, QMVoiceRecord& input) noexcept;
    void monoSums(const PublishedModulationRow& row) noexcept;
    void voiceStep(const PublishedModulationRow& row, QMVoiceRecord& input, int voice) noexcept;
    // The clocks' rare branches, kept out of line so the every-sample paths stay short.
    [[gnu::noinline]] void runMonoStep(ModulationInput& input);
    [[gnu::noinline]] void refreshMono();
    [[gnu::noinline]] void runVoiceStep(QMVoiceRecord& record, int voice) noexcept;
    [[gnu::noinline]] void refreshVoice(int voice);
    void voiceSums(const PublishedModulationRow& row, int voice) noexcept;
    static void refreshAll(const PublishedModulationRow& row) noexcept;
    static void refreshAllForVoice(const PublishedModulationRow& row, int voice) noexcept;
    static void resetAllPhases(const PublishedModulationRow& row) noexcept;
    static void resetAllPhasesForVoice(const PublishedModulationRow& row, int voice) noexcept;
    // The priming after a restore over the given row, on the thread that owns the clocks.
    void primeClocks(const PublishedModulationRow& row) noexcept;
    // The audio side's request for it: the block takes the newest row first, which a restore published.
    static void primeOnAudioSide(void* manager, std::int32_t) noexcept;
    // A voice's release that another thread asked for, on the audio side.
    static void noteOffOnAudioSide(void* manager, std::int32_t voice) noexcept;
    void deleteAllFrames();
    void scrollToShow(const ModulationComponent& frame);
    bool isAnyFrameDragging() const;

    QMPluginProcessor& processor;
    QMRequestQueue<QMRequest, requestCapacity> requests;
    // Declared before anything that owns pins, so pins leaving with their owners still find it.
    std::vector<PinComponent*> pins;
    QMSnapshot<PublishedModulationRow> rowSnapshot;
    // Audio thread: the row of the current block.
    const PublishedModulationRow* audioRow = nullptr;
    // Message thread: the serial of the last published row.
    std::uint64_t publishedRows = 0;
    // The clocks' side: the serial of the row whose idle targets already hold 0, for the instrument and
    // per voice.
    std::uint64_t monoIdleSettled = 0;
    std::array<std::uint64_t, numVoices> voiceIdleSettled{};
    // The empty source list of the idle targets' sums.
    const std::vector<PinComponent*> noSources;
    // The thread of the last block: it never waits for a row it holds itself.
    std::atomic<juce::Thread::ThreadID> audioThread{nullptr};
    // Set while the row is torn down: nothing is published any more.
    bool tearingDown = false;
    std::atomic<int> displayVoice{0};
    std::unique_ptr<QMGlobalSettingsManager> globalSettings;
    std::unique_ptr<QMKeyboardManager> keyboardManager;
    VoiceActivity* voiceActivity = nullptr;
    bool cablesHidden = false;

    // Children: the viewport shows the content, which holds the side strip, the frames and the add button.
    juce::Component content;
    QMSideControls sideStrip{*this, nullptr};
    std::unique_ptr<QMAddModuleButton> addButton;
    std::unique_ptr<ModulationViewport> viewport;
    std::unique_ptr<ModulationHeader> header;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    juce::PopupMenu typeMenu;
    // Declared after the content, so frames leave it before it goes.
    std::vector<std::unique_ptr<ModulationComponent>> frames;
    std::vector<ModulationComponent*> dragOrder;
    // The cables, children of the row above the viewport, and the one being dragged.
    std::vector<std::unique_ptr<ConnectorComponent>> cables;
    std::unique_ptr<ConnectorComponent> draggedCable;
    // The cable removeConnector last let go of: its owner now, until it is picked up or deleted.
    ConnectorComponent* released = nullptr;
    // What left the row, each with the count of requests that must be taken before it goes (the last
    // queued request acting on it or a child of it): freed once no published row holds it and the audio
    // side has taken those requests. Every retirement frees what is free by then, so the list stays
    // bounded however rarely the timer runs.
    struct Retired
    {
        std::unique_ptr<juce::Component> object;
        std::uint64_t requestMark = 0;
    };
    std::vector<Retired> retired;
    // The owner of every queued request, by its position in the queue (message thread only).
    std::array<const juce::Component*, requestCapacity> requestOwners{};
    // The count of requests that must be taken before the object can be freed.
    std::uint64_t requestMarkFor(const juce::Component& object) const;
    // Frees what left the row and nothing can reach any more.
    void freeUnreachable();

    JUCE_DECLARE_WEAK_REFERENCEABLE(ModulationManager)
};
