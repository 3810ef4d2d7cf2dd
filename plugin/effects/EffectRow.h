#pragma once

#include "dsp/utilities/StereoFrame.h"
#include "processor/handoff/QMSnapshot.h"

#include "gam/DomainScope.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class QMPluginProcessor;
class ModulationManager;
class ModulationViewport;
class PinComponent;
class QMAddModuleButton;
class QMLookAndFeel;
class QMEffectRowPresetManager;
class Effect;
class EffectComponent;
class EffectRowSideActions;
class QMSideControls;

// The DUZOR row: up to 16 effect frames side by side, and the chain that runs the synthesizer's output
// through their effects. The message thread owns the processing order and publishes it as an immutable
// snapshot; the audio thread only reads the snapshot and marks an effect retired once its removal fade
// has ended; the processor's timer then takes retired effects out and, once no snapshot of the row that
// the audio thread may read still holds them, hands them to the modulation manager to free.
class EffectRow : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int maxFrames = 16;
    static constexpr int frameGap = 16;
    static constexpr int rowTop = 5;
    static constexpr int sideStripX = 16;
    static constexpr int sideStripWidth = 48;
    static constexpr int sideStripHeight = 128;
    // The strip stays put; the frames scroll in the viewport right of it, the first 16 px clear of it.
    static constexpr int viewportX = sideStripX + sideStripWidth;
    static constexpr int firstFrameX = sideStripWidth + 2 * frameGap - viewportX;
    static constexpr int frameHeight = 144;
    static constexpr int compactFrameHeight = 70;
    static constexpr int minimisedFrameWidth = 37;
    static constexpr int addButtonWidth = 30;
    static constexpr int addButtonHeight = 128;
    static constexpr int contentHeight = 146;
    static constexpr int rowHeight = 154;
    static constexpr int minimisedRowHeight = 34;
    static constexpr int glideMilliseconds = 400;
    static constexpr double glideEndSpeed = 0.2;
    static constexpr int presetCapacity = 200;
    static constexpr juce::uint32 rowColour = 0xff222222;
    static constexpr int rowColourId = 0x1000400;
    // How long without a block before the row counts the audio side as idle; where the host's blocks are
    // longer, four of them (at most four of maxBlockMilliseconds).
    static constexpr juce::uint32 idleMilliseconds = 250;
    static constexpr juce::uint32 maxBlockMilliseconds = 2000;

    // What one block processes: the published order and a working array of the same capacity that
    // only the audio thread fills.
    struct ProcessingList
    {
        std::vector<Effect*> effects;
        mutable std::vector<Effect*> working;
    };

    EffectRow(QMPluginProcessor& processor, ModulationManager* manager);
    ~EffectRow() override;

    // --- audio side ------------------------------------------------------------------------------------
    // Once per block: takes the published list and marks effects whose removal fade has ended retired.
    void updateProcessingList();
    // At the end of each block of blockMilliseconds' audio: lets go of the list, so nothing stays pinned
    // while audio is idle.
    void endBlock(double blockMilliseconds = 0.0) noexcept;
    StereoFrame processStereo(StereoFrame frame, float sidechainLevel);
    // processStereo over n frames in place, effect after effect; the side-chain level holds for the span.
    // Without passRowRequests a pending reset or clear of the row waits for the next span: the frames
    // came before it was asked for.
    void processStereoSpan(float* left, float* right, int n, float sidechainLevel,
                           bool passRowRequests = true);
    // Audio thread: whether a reset or clear of the whole row waits to be handed to the effects.
    bool hasRowRequests() const noexcept { return rowRequests.load(std::memory_order_relaxed) != 0; }
    int getLatencySamples() const;
    // Unless frozen: every effect of the block's list takes its mix and parameters.
    void updateEffectParameters();
    // Any thread: a reset (parameters included) or a clear of every effect the audio thread processes,
    // which it hands to each effect before that effect's next sample.
    void resetAll() noexcept { rowRequests.fetch_or(resetRequest, std::memory_order_release); }
    void clearAll() noexcept { rowRequests.fetch_or(clearRequest, std::memory_order_release); }
    // Audio thread, inside a block: every effect of the block's list forgets its input at once
    // (Effect::clearToSilence), before its next sample.
    void clearNow() noexcept;
    // While no block runs (prepareToPlay, reset): performs the pending resets and clears of every effect the
    // audio thread would process, so the next block does not pay for emptying the delay lines.
    void performRequestsWhileStopped();
    // Message thread: a reset or clear that the audio thread has yet to perform, for the row or an effect.
    bool hasPendingRequests() const;

    // --- effects (message thread) ------------------------------------------------------------------
    // Inserts an effect built for a frame into the processing order by its position.
    void addToProcessingOrder(std::unique_ptr<Effect> effect);
    // Republishes the order after retirements and hands what the audio thread can no longer reach to the
    // modulation manager to free (the timer, and every effect added).
    void collectRetired();
    std::vector<Effect*> getProcessingOrder() const;
    std::size_t getNumRetiredEffects() const noexcept { return retiredEffects.size(); }

    // --- frames (message thread) -------------------------------------------------------------------
    int getNumFrames() const noexcept { return (int)frames.size(); }
    EffectComponent* getFrame(int index) const noexcept
    {
        return index >= 0 && index < getNumFrames() ? frames[(size_t)index].get() : nullptr;
    }
    int indexOfFrame(const EffectComponent* frame) const;
    bool isFull() const noexcept { return getNumFrames() >= maxFrames; }
    // Refused when the row is full.
    void addEffectOfType(int type);
    void insertEffect(std::unique_ptr<EffectComponent> frame, int index);
    void removeEffect(EffectComponent* frame, bool relayout);
    void clearRow();
    // One switched-off Calvex Reverb, as a new row holds.
    void resetRow();
    void shuffleEffects();
    void beginDrag();
    void dragEffect(EffectComponent* frame);
    void reorderEffect(EffectComponent* frame);
    void setMinimised(bool shouldBeMinimised);
    bool isMinimised() const noexcept { return minimised.load(std::memory_order_relaxed); }
    void setAllMinimised(bool shouldBeMinimised);
    void setAllEnableButtons(bool state);
    void randomizeAll();
    void resetAllToDefaults();
    void lockAll();
    void unlockAll();
    void refreshAllControls();
    void updateLayout();
    void updateColours();
    void updateAddButton();
    static void buildEffectTypeMenu(juce::PopupMenu& menu);
    void handleTypeMenuResult(int result);
    std::pair<int, int> findParameterLocation(const PinComponent* pin) const;
    // True while a frame is dragged to another place.
    bool isReordering() const noexcept { return !dragOrder.empty(); }
    // The side strip's disable-all and collapse-all toggles, switched off without notification.
    void switchOffDisableAll();
    void switchOffCollapseAll();

    // --- state, presets and clipboards (message thread) --------------------------------------------
    void writeToXml(juce::XmlElement& stateElement) const;
    void restoreFromXml(const juce::XmlElement& element, int index);
    bool loadPresetFile(const juce::File& file);
    void copyRow();
    void cutRow();
    void pasteRow();
    bool canPasteRow() const;
    void copyEffect(EffectComponent* frame);
    void cutEffect(EffectComponent* frame);
    void pasteEffect();
    void duplicateEffect(EffectComponent* frame);
    bool canPasteEffect() const;

    // --- juce::Component / juce::Button::Listener ----------------------------------------------------
    void resized() override { updateLayout(); }
    bool hitTest(int x, int y) override;
    void buttonClicked(juce::Button* button) override;

    ModulationManager* getManager() const noexcept { return manager; }
    QMPluginProcessor& getProcessor() const noexcept { return processor; }
    QMAddModuleButton& getAddButton() const noexcept { return *addButton; }
    ModulationViewport& getViewport() const noexcept { return *viewport; }
    juce::Component& getContent() noexcept { return content; }
    // The side strip; none without a modulation manager.
    QMSideControls* getSideStrip() const noexcept { return sideStrip.get(); }
    juce::PopupMenu& getTypeMenu() noexcept { return typeMenu; }
    QMEffectRowPresetManager& getPresetManager() const noexcept { return *presetManager; }
    QMLookAndFeel& getMenuLookAndFeel() const noexcept { return *lookAndFeel; }

    // Set while a restore or a reset is pending: parameter updates skip the row.
    std::atomic<bool> freeze{false};
    std::atomic<float> sideChainSample{0.0f};
    // Nothing sets it yet: a bypassed effect would also bypass its output fader.
    std::atomic<bool> trueBypass{false};
    const int rowIndex = 0;

private:
    static constexpr int resetRequest = 1;
    static constexpr int clearRequest = 2;

    // Audio thread: hands the row's pending reset and clear to the effects of the block's list.
    void passOnRequests();
    // Audio thread: calls fn on each effect of the block's list in order, once the effect has learnt
    // what the ones before it can reach, so the row's effects share one headroom.
    template <typename Fn> void forEachWithReachBefore(Fn&& fn);
    void publish();
    bool isAnyFrameDragging() const;
    void scrollToShow(const EffectComponent& frame);
    void removeAllFrames(bool relayout);
    // The strip's label colour follows the row's drag state.
    void refreshSideStripLabel();
    // A frame of the Basic Filter appended or inserted, then restored from the element.
    EffectComponent* restoreFrame(juce::XmlElement& element, int index);

    QMPluginProcessor& processor;
    ModulationManager* manager = nullptr;
    std::atomic<bool> minimised{false};

    juce::Component content;
    std::unique_ptr<EffectRowSideActions> sideActions;
    std::unique_ptr<QMSideControls> sideStrip;
    std::unique_ptr<ModulationViewport> viewport;
    std::unique_ptr<QMAddModuleButton> addButton;
    std::unique_ptr<QMLookAndFeel> lookAndFeel;
    juce::PopupMenu typeMenu;
    std::unique_ptr<QMEffectRowPresetManager> presetManager;

    // The effects, from their creation until deletion, and the order they are processed in.
    std::vector<std::unique_ptr<Effect>> processingOrder;
    std::vector<std::unique_ptr<Effect>> retiredEffects;
    std::atomic<juce::uint32> lastBlockEnd{0};
    std::atomic<juce::uint32> lastBlockLength{0};
    QMSnapshot<ProcessingList> snapshot;
    // Audio thread: the working array of the block's list.
    const std::vector<Effect*>* working = nullptr;
    std::atomic<int> rowRequests{0};

    // Declared after the content, so frames leave it before it goes.
    std::vector<std::unique_ptr<EffectComponent>> frames;
    std::vector<EffectComponent*> dragOrder;

    JUCE_DECLARE_WEAK_REFERENCEABLE(EffectRow)
};
