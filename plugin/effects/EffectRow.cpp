/*
 * Holds one row of effects in two orders: the frames on screen, and the processing order, which
 * owns the effects and is published to the audio side as snapshots of plain pointers. A block
 * calls updateProcessingList, then processes, then calls endBlock, which gives the snapshot back.
 * A removed effect stays in the order until it has faded or the audio side is idle; it is then
 * marked retired, taken out, and let go once no replaced snapshot is left to name it. Dragging
 * works on a separate order of frames, which reorderEffect applies when the drag ends.
 */
#include "effects/EffectRow.h"

#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectRowSideActions.h"
#include "editor/QMPluginEditorWindow.h"
#include "effects/EffectTypeTable.h"
#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/EffectConnections.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/PinComponent.h"
#include "modulation/QMSideControls.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/presets/QMEffectRowPresetManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

EffectRow::EffectRow(QMPluginProcessor& p, ModulationManager* m) : processor(p), manager(m)
{
    viewport = std::make_unique<ModulationViewport>(manager, &content);
    addAndMakeVisible(*viewport);

    addButton = std::make_unique<QMAddModuleButton>("AddButton");
    addButton->setTooltip("Add Effect.");
    addButton->setButtonText("+");
    addButton->setClickingTogglesState(false);
    addButton->addListener(this);
    content.addAndMakeVisible(*addButton);

    lookAndFeel = std::make_unique<QMLookAndFeel>();
    lookAndFeel->colourScheme = &processor.colourScheme;
    typeMenu.setLookAndFeel(lookAndFeel.get());
    buildEffectTypeMenu(typeMenu);

    presetManager = std::make_unique<QMEffectRowPresetManager>(*this);
    if (manager != nullptr)
    {
        // The strip is given a plain pointer to the actions, so they are made first. Without a
        // manager there is no strip, and the methods that use it test for that.
        sideActions = std::make_unique<EffectRowSideActions>(*this);
        sideStrip = std::make_unique<QMSideControls>(*manager, sideActions.get());
        addAndMakeVisible(*sideStrip);
    }

    // Has to come last: adding the default frame lays out the row, scrolls the viewport and
    // updates the add button, which must all exist by then.
    resetRow();
}

EffectRow::~EffectRow()
{
    addButton->removeListener(this);
    typeMenu.setLookAndFeel(nullptr);
    // Cleared by hand while the processing order is still alive: each controller takes its effect
    // out of its children as it is destroyed, and the effects belong to that order.
    frames.clear();
}

// --- audio side ----------------------------------------------------------------------------------------

void EffectRow::updateProcessingList()
{
    // Takes the current snapshot for one block and picks the effects that are to play. The list
    // lives inside the snapshot, so working is good until the snapshot is released.
    const auto& list = snapshot.acquire();
    auto& out = list.working;
    out.clear();
    for (auto* e : list.effects)
    {
        if (e->retired.load(std::memory_order_acquire))
            continue;
        if (e->isReadyForRemoval())
        {
            // The audio side gives the effect up here and skips it from now on. The object is left
            // alone, and collectRetired takes it out later on the other side.
            e->retired.store(true, std::memory_order_release);
            continue;
        }
        // Never past the capacity the message thread gave it.
        if (out.size() < out.capacity())
            out.push_back(e);
    }
    working = &out;
}

void EffectRow::endBlock(double blockMilliseconds) noexcept
{
    // Rounded up to whole milliseconds, so a block of 10.67 is stored as 11. Zero and negative
    // lengths, and one that is not a number, give 0; the upper limit is applied before the cast,
    // so a huge length stays within its range.
    const auto length = blockMilliseconds > 0.0 ? std::ceil(blockMilliseconds) : 0.0;
    lastBlockLength.store(
        static_cast<juce::uint32>(std::min(length, static_cast<double>(maxBlockMilliseconds))),
        std::memory_order_relaxed);
    // Cleared before the release, because it points into the snapshot being given back.
    working = nullptr;
    snapshot.release();
    lastBlockEnd.store(juce::Time::getMillisecondCounter(), std::memory_order_relaxed);
}

StereoFrame EffectRow::processStereo(StereoFrame frame, float sidechainLevel)
{
    // Stored even when no list is set, so the level is current whether or not anything plays.
    // Without a list the frame comes back unchanged.
    sideChainSample.store(sidechainLevel, std::memory_order_relaxed);
    if (working == nullptr)
        return frame;
    // The cheap read comes first, so the exchange in passOnRequests is done only when something is
    // waiting.
    if (rowRequests.load(std::memory_order_relaxed) != 0)
        passOnRequests();
    for (auto* e : *working)
        frame = e->processStereo(frame);
    return frame;
}

void EffectRow::processStereoSpan(float* left, float* right, int n, float sidechainLevel,
                                  bool passRowRequests)
{
    // One level stands for the whole span. The effects then work in place, each on the output of
    // the one before, and an n of 0 or less leaves the buffers alone.
    sideChainSample.store(sidechainLevel, std::memory_order_relaxed);
    if (working == nullptr || n <= 0)
        return;
    // A caller that passes false leaves the requests standing for a later call.
    if (passRowRequests && rowRequests.load(std::memory_order_relaxed) != 0)
        passOnRequests();
    for (auto* e : *working)
        e->processStereoSpan(left, right, n);
}

void EffectRow::clearNow() noexcept
{
    // Reaches just the effects picked for the current block; outside a block there is no list and
    // nothing happens.
    if (working != nullptr)
        for (auto* e : *working)
            e->clearToSilence();
}

int EffectRow::getLatencySamples() const
{
    // The effects run in series, so their delays add up: 64 and 128 samples give 192. Effects that
    // are off add nothing. Outside a block the sum is 0, so this has to be asked between
    // updateProcessingList and endBlock.
    int sum = 0;
    if (working != nullptr)
        for (auto* e : *working)
            if (e->isEnabled())
                sum += e->getLatencySamples();
    return sum;
}

template <typename Fn> void EffectRow::forEachWithReachBefore(Fn&& fn)
{
    // Tells each effect what the ones before it can reach, starting from 1. The value after an
    // effect is read once fn has run, so a change fn makes already counts for the next effect. The
    // caller must have a list set.
    float reach = 1.0f;
    for (auto* e : *working)
    {
        e->setReachBefore(reach);
        fn(*e);
        reach = e->getReachAfter();
    }
}

void EffectRow::updateEffectParameters()
{
    // While frozen, the effects keep the mix and parameters they last had; the audio itself goes
    // on being processed.
    if (freeze.load(std::memory_order_acquire) || working == nullptr)
        return;
    forEachWithReachBefore(
        [](Effect& e)
        {
            e.updateMix();
            e.updateParameters();
        });
}

// Does the request part of a block without playing one, using the same working list and snapshot
// as a real block. It must therefore not run while a block is being processed.
void EffectRow::performRequestsWhileStopped()
{
    // Until the next block the audio side is idle, as before the first: nothing would play a fade.
    lastBlockEnd.store(0, std::memory_order_relaxed);
    updateProcessingList();
    if (rowRequests.load(std::memory_order_relaxed) != 0)
        passOnRequests();
    // A reset settles each effect's output gain at once: it needs what the effects before it can reach.
    forEachWithReachBefore([](Effect& e) { e.performRequests(); });
    working = nullptr;
    snapshot.release();
}

bool EffectRow::hasPendingRequests() const
{
    // The row's own flags wait to be passed on, and an effect may hold requests already handed to
    // it, so both places are asked.
    return rowRequests.load(std::memory_order_acquire) != 0 ||
           std::any_of(processingOrder.begin(), processingOrder.end(),
                       [](const auto& e) { return e->hasPendingRequests(); });
}

void EffectRow::passOnRequests()
{
    // Taking the flags and setting them to 0 is one step. A request made during the loop stays set
    // for the next call instead of being lost.
    const int pending = rowRequests.exchange(0, std::memory_order_acq_rel);
    if (working == nullptr)
        return;
    for (auto* e : *working)
    {
        if ((pending & resetRequest) != 0)
            e->requestReset();
        if ((pending & clearRequest) != 0)
            e->requestClear();
    }
}

// --- the processing order ------------------------------------------------------------------------------

void EffectRow::addToProcessingOrder(std::unique_ptr<Effect> effect)
{
    if (effect == nullptr)
        return;
    // Every new effect first takes out what has faded: a host that rarely lets the timer run (or never)
    // keeps no more than a fade's worth of removed effects.
    collectRetired();
    // The effect goes before the first one with a greater position, and so behind those with the
    // same one. With 0, 1 and 2 in the order, a new 1 lands between the old 1 and the 2, which
    // lets a replacement follow the effect it replaces.
    const int position = effect->getPositionIndex();
    const auto it = std::find_if(processingOrder.begin(), processingOrder.end(),
                                 [position](const auto& e) { return e->getPositionIndex() > position; });
    processingOrder.insert(it, std::move(effect));
    publish();
}

void EffectRow::publish()
{
    ProcessingList list;
    list.effects.reserve(processingOrder.size());
    for (auto& e : processingOrder)
        list.effects.push_back(e.get());
    // Room for every effect is set aside here, on the message thread, so the audio side can fill
    // working without allocating memory.
    list.working.reserve(list.effects.size());
    snapshot.publish(std::move(list));
}

std::vector<Effect*> EffectRow::getProcessingOrder() const
{
    // A copy of the latest published order, which still holds removed effects that have not been
    // taken out yet.
    return snapshot.latest().effects;
}

void EffectRow::collectRetired()
{
    // With no block for a while nothing plays a removal fade: removed effects leave at once. The audio
    // side skips retired effects, so a block that starts meanwhile never reaches them.
    // A host whose blocks are long is not idle between them.
    const auto idleAfter = std::max(idleMilliseconds, 4 * lastBlockLength.load(std::memory_order_relaxed));
    // A last block of 200 ms makes the row wait at least 4 * 200 = 800 ms before it counts as
    // idle. Effects that are off but kept were switched off by the user and stay.
    if (juce::Time::getMillisecondCounter() - lastBlockEnd.load(std::memory_order_relaxed) > idleAfter)
        for (auto& e : processingOrder)
            if (!e->getKeep() && !e->isEnabled())
                e->retired.store(true, std::memory_order_release);
    bool changed = false;
    for (auto it = processingOrder.begin(); it != processingOrder.end();)
    {
        if ((*it)->retired.load(std::memory_order_acquire))
        {
            // Out of the order but not freed yet, as a snapshot in use may still name it. It waits
            // in retiredEffects, if need be until a later call finds no replaced snapshot left.
            retiredEffects.push_back(std::move(*it));
            it = processingOrder.erase(it);
            changed = true;
        }
        else
            ++it;
    }
    if (changed)
        publish();
    snapshot.collect();
    // With no replaced snapshot left, the audio thread can reach only the current one. A published
    // modulation row may still name the effects' pins: the manager frees them once none does.
    if (snapshot.retiredCount() != 0)
        return;
    if (manager != nullptr)
        for (auto& effect : retiredEffects)
        {
            // The controls' parameter pins are no child components: named here, they leave with it.
            auto pins = effect->getPins();
            manager->retire(std::move(effect), std::move(pins));
        }
    // With a manager the entries are empty by now and this just drops them; without one it frees
    // the effects.
    retiredEffects.clear();
}

// --- frames --------------------------------------------------------------------------------------------

int EffectRow::indexOfFrame(const EffectComponent* frame) const
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].get() == frame)
            return (int)i;
    return -1;
}

void EffectRow::addEffectOfType(int type)
{
    // Tested before the frame is built, because building it also builds an effect that joins the
    // processing order at once, before insertEffect could refuse the frame.
    if (isFull())
        return;
    insertEffect(std::make_unique<EffectComponent>(*this, getNumFrames(), type, true), -1);
    updateLayout();
}

void EffectRow::insertEffect(std::unique_ptr<EffectComponent> frame, int index)
{
    if (frame == nullptr || isFull())
        return;
    auto* added = frame.get();
    // An index outside the row appends: with three frames, 1 goes between the first two, while -1
    // and 3 both go to the end. This places the frame only; its effect took its place in the
    // processing order when the frame was built.
    if (index >= 0 && index < getNumFrames())
        frames.insert(frames.begin() + index, std::move(frame));
    else
        frames.push_back(std::move(frame));
    // Laid out before it is shown and scrolled to, since scrollToShow uses the frame's position.
    updateLayout();
    content.addAndMakeVisible(*added);
    updateAddButton();
    scrollToShow(*added);
}

void EffectRow::removeEffect(EffectComponent* frame, bool relayout)
{
    // Removes the frame at once but its effect later: the effect is marked as leaving and fades in
    // the processing order. A frame that is not in this row is ignored. The caller may be a method
    // of the frame's own controller, which is gone on return.
    const int index = indexOfFrame(frame);
    if (index < 0)
        return;
    if (auto* effect = frame->getEffect())
    {
        if (manager != nullptr)
            EffectConnections::removeAll(*manager, *effect);
        effect->setActive(false);
        effect->setKeep(false);
    }
    auto leaving = std::move(frames[(size_t)index]);
    frames.erase(frames.begin() + index);
    // The drag order holds plain pointers, so the frame is taken out there before it is destroyed.
    dragOrder.erase(std::remove(dragOrder.begin(), dragOrder.end(), leaving.get()), dragOrder.end());
    leaving->animator.cancelAllAnimations(false);
    content.removeChildComponent(leaving.get());
    leaving.reset();
    updateAddButton();
    if (relayout)
        updateLayout();
}

void EffectRow::removeAllFrames(bool relayout)
{
    while (!frames.empty())
        removeEffect(frames.back().get(), relayout);
}

void EffectRow::clearRow()
{
    removeAllFrames(true);
}

void EffectRow::resetRow()
{
    // No layout for each removal, as insertEffect lays out the row anyway. The row is then left
    // with one frame, whose reverb is switched off.
    removeAllFrames(false);
    insertEffect(std::make_unique<EffectComponent>(*this, 0, EffectTypeTable::calvexReverb, false), -1);
    // The default row shows from its start, as a restored one does.
    viewport->setViewPosition(0, 0);
}

void EffectRow::shuffleEffects()
{
    // The seed: the system clock in 100 ns ticks, its low 32 bits.
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
            std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::mt19937 generator((std::uint32_t)(ticks & 0xffffffff));
    // Walks down from the last frame and swaps each with one at or before it, itself included.
    // Four frames take draws from 4, 3 and 2 places, which makes 24 ways, one for each possible
    // order.
    for (int i = getNumFrames() - 1; i > 0; --i)
    {
        std::uniform_int_distribution<int> pick(0, i);
        std::swap(frames[(size_t)i], frames[(size_t)pick(generator)]);
    }
    // Every position first, so each re-created effect lands after those of the frames before it.
    for (int i = 0; i < getNumFrames(); ++i)
        frames[(size_t)i]->setIndex(i);
    for (auto& f : frames)
        f->getController().recreateEffect();
    updateLayout();
}

bool EffectRow::isAnyFrameDragging() const
{
    return std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f->isDragging(); });
}

void EffectRow::beginDrag()
{
    // The drag rearranges this copy while frames keeps its order, so the effects play on unchanged
    // until reorderEffect.
    dragOrder.clear();
    for (auto& f : frames)
        dragOrder.push_back(f.get());
    refreshSideStripLabel();
}

void EffectRow::dragEffect(EffectComponent* frame)
{
    auto it = std::find(dragOrder.begin(), dragOrder.end(), frame);
    if (it == dragOrder.end())
        return;
    // The frame takes a neighbour's place once its leading edge passes that neighbour's middle: a wide
    // frame gets past a narrow one within the row's end, and a narrow one past a wide one. After a swap
    // the way back lies a gap further, so the two never trade places to and fro.
    int slot = firstFrameX;
    // slot is where the dragged frame would rest in the current order, whatever the pointer has
    // done to its real position.
    for (auto f = dragOrder.begin(); f != it; ++f)
        slot += (*f)->getWidth() + frameGap;
    while (it + 1 != dragOrder.end())
    {
        auto* next = *(it + 1);
        // Take a dragged frame 200 wide at slot 0, a neighbour 100 wide and a gap of 5. They swap
        // once the right edge passes 200 + 5 + 50 = 255, so at x above 55. The slot is then 105,
        // and the way back below needs x under 50. The loop repeats, so one fast move can pass
        // several frames.
        if (frame->getRight() <= slot + frame->getWidth() + frameGap + next->getWidth() / 2)
            break;
        std::iter_swap(it, it + 1);
        slot += next->getWidth() + frameGap;
        ++it;
    }
    while (it != dragOrder.begin())
    {
        auto* previous = *(it - 1);
        const int previousSlot = slot - frameGap - previous->getWidth();
        if (frame->getX() >= previousSlot + previous->getWidth() / 2)
            break;
        std::iter_swap(it, it - 1);
        slot = previousSlot;
        --it;
    }

    slot = firstFrameX;
    for (auto* f : dragOrder)
    {
        // The dragged frame follows the pointer and is not animated, but its width is still
        // counted, which keeps its gap open.
        if (f != frame)
            f->animator.animateComponent(f, f->getBounds().withX(slot), 1.0f, glideMilliseconds, false, 1.0,
                                         glideEndSpeed);
        slot += f->getWidth() + frameGap;
    }
}

void EffectRow::reorderEffect(EffectComponent* frame)
{
    // Ends the glides at their targets, so no frame is left between two slots.
    for (auto& f : frames)
        f->animator.cancelAllAnimations(true);
    const int from = indexOfFrame(frame);
    const auto it = std::find(dragOrder.begin(), dragOrder.end(), frame);
    // A frame missing from the drag order counts as not moved. The order is cleared in each case,
    // also when the frame is not in this row.
    const int to = it != dragOrder.end() ? (int)(it - dragOrder.begin()) : from;
    dragOrder.clear();
    refreshSideStripLabel();
    if (from < 0)
        return;
    // Re-creating the effect loses its tails: only a real move does it.
    if (to != from && to >= 0 && to < getNumFrames())
    {
        // to is the place in the finished order, so it needs no correction for the frame taken
        // out: moving A from 0 to 2 in A B C D gives B C D, then B C A D.
        auto moving = std::move(frames[(size_t)from]);
        frames.erase(frames.begin() + from);
        frames.insert(frames.begin() + to, std::move(moving));
        // The indices come first, because the new effect is sorted in by its position. The other
        // effects keep their order among themselves, so only the moved one is built again.
        for (int i = 0; i < getNumFrames(); ++i)
            frames[(size_t)i]->setIndex(i);
        frame->getController().recreateEffect();
    }

    const auto view = viewport->getViewArea();
    if (frame->getX() < view.getX())
        viewport->setViewPosition(frame->getX(), view.getY());
    else if (frame->getRight() > view.getRight())
        viewport->setViewPosition(frame->getRight() - view.getWidth(), view.getY());
    updateLayout();
}

void EffectRow::setMinimised(bool shouldBeMinimised)
{
    // Opening a row collapses the others, and those calls return before the loop below, so they do
    // not go round in circles. Collapsing affects no other row, which means that all may be
    // collapsed at once.
    if (minimised.load() == shouldBeMinimised)
        return;
    minimised.store(shouldBeMinimised);
    updateLayout();
    if (shouldBeMinimised)
        return;
    // One row is open at a time, and the panel places the rows again for the open one's height.
    for (auto* other : processor.getEffectRows())
        if (other != nullptr && other != this)
            other->setMinimised(true);
    if (auto* window = dynamic_cast<QMPluginEditorWindow*>(processor.getActiveEditor()))
        if (auto* panel = window->getEditorComponent())
            panel->resized();
}

void EffectRow::setAllMinimised(bool shouldBeMinimised)
{
    for (auto& f : frames)
        f->setMinimised(shouldBeMinimised);
}

void EffectRow::setAllEnableButtons(bool state)
{
    // True switches the effects off, as the power toggle is inverted. The notification makes each
    // controller whose toggle changes run its own buttonClicked, which sets the effect's flags.
    for (auto& f : frames)
        f->getController().getPowerButton().setToggleState(state, juce::sendNotificationSync);
}

void EffectRow::randomizeAll()
{
    for (auto& f : frames)
        if (auto* e = f->getEffect())
            e->randomize();
}

void EffectRow::resetAllToDefaults()
{
    for (auto& f : frames)
        if (auto* e = f->getEffect())
            e->resetToDefaults();
}

void EffectRow::lockAll()
{
    for (auto& f : frames)
        if (auto* e = f->getEffect())
            e->setAllLocked(true);
}

void EffectRow::unlockAll()
{
    for (auto& f : frames)
        if (auto* e = f->getEffect())
            e->setAllLocked(false);
}

void EffectRow::refreshAllControls()
{
    for (auto& f : frames)
        if (auto* e = f->getEffect())
            e->refreshControls();
}

void EffectRow::scrollToShow(const EffectComponent& frame)
{
    viewport->setViewPosition(frame.getX(), 0);
}

// --- layout --------------------------------------------------------------------------------------------

void EffectRow::updateLayout()
{
    // A layout during a drag would pull the dragged frame back into its slot and cut short the
    // glides of the others. reorderEffect lays the row out at the end.
    if (isAnyFrameDragging())
        return;
    const bool rowIsMinimised = isMinimised();
    if (sideStrip != nullptr)
        sideStrip->setBounds(sideStripX, rowTop, sideStripWidth, sideStripHeight);
    int x = firstFrameX;
    for (int i = 0; i < getNumFrames(); ++i)
    {
        auto& frame = *frames[(size_t)i];
        frame.setIndex(i);
        frame.setFrameColour(frame.getController().getCategoryColour());
        // State before size: the frame has to know whether the row is compact when updateSize
        // runs, and its width is needed for the next frame's x.
        frame.setRowMinimised(rowIsMinimised);
        frame.updateSize();
        frame.setTopLeftPosition(x, rowTop);
        x += frame.getWidth() + frameGap;
    }
    addButton->setBounds(x, rowTop, addButtonWidth, addButtonHeight);
    // Room for the add button is kept even when a full row hides it.
    content.setSize(x + addButtonWidth + frameGap, contentHeight);
    const int t = viewport->getScrollBarThickness();
    // The scroll bar's thickness is added below the content, so the bar does not cover it. The
    // width stops at 0 for a row that has no size yet, as in the constructor.
    viewport->setBounds(viewportX, 0, juce::jmax(0, getWidth() - viewportX), contentHeight + t);

    if (manager != nullptr)
        manager->updateConnectorPositions();
    updateColours();
    processor.pulseStateChangedParameter();
    const int h = rowIsMinimised ? minimisedRowHeight : rowHeight;
    if (getHeight() != h)
        setSize(getWidth(), h);
}

void EffectRow::refreshSideStripLabel()
{
    if (sideStrip != nullptr)
        sideStrip->resized();
}

void EffectRow::switchOffDisableAll()
{
    // Sent without a notification: releasing the button must not act on the effects, since this is
    // called when a single one is switched on.
    if (sideStrip != nullptr)
        sideStrip->getDisableButton().setToggleState(false, juce::dontSendNotification);
}

void EffectRow::switchOffCollapseAll()
{
    if (sideStrip != nullptr)
        sideStrip->getCollapseButton().setToggleState(false, juce::dontSendNotification);
}

void EffectRow::updateColours()
{
    // Without a manager or a scheme the colours stay as they are.
    const auto* scheme = manager != nullptr ? manager->colourScheme : nullptr;
    if (scheme == nullptr)
        return;
    juce::Component::setColour(rowColourId, juce::Colour(rowColour));
    viewport->applyColourScheme(*scheme);
    addButton->applyColourScheme(*scheme);
    for (auto& f : frames)
    {
        auto& controller = f->getController();
        f->setFrameColour(controller.getCategoryColour());
        controller.applyColours();
        controller.refreshIconColour();
    }
}

void EffectRow::updateAddButton()
{
    addButton->setVisible(!isFull());
}

void EffectRow::buildEffectTypeMenu(juce::PopupMenu& menu)
{
    // The item ids are the type numbers themselves, so a result can be used as a type directly.
    // The menu is emptied first, and callers add their own items afterwards.
    menu.clear();
    for (int c = 0; c < EffectTypeTable::numCategories; ++c)
    {
        juce::PopupMenu sub;
        for (const auto& e : EffectTypeTable::entries)
            if (e.category == c)
                sub.addItem(e.number, e.menuText);
        menu.addSubMenu(EffectTypeTable::categories[(size_t)c].name, sub);
    }
}

void EffectRow::handleTypeMenuResult(int result)
{
    // A menu closed without a choice gives 0 and falls outside the range.
    if (result >= 1 && result <= EffectTypeTable::numTypes)
        addEffectOfType(result);
}

void EffectRow::buttonClicked(juce::Button* button)
{
    if (button != addButton.get())
        return;
    // A plain click adds a basic filter straight away; a right click lets the user choose the
    // type.
    if (!addButton->rightClicked)
    {
        addEffectOfType(EffectTypeTable::basicFilter);
        return;
    }
    lookAndFeel->applyColourScheme();
    // The row may be gone by the time the menu answers.
    juce::WeakReference<EffectRow> self(this);
    typeMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(addButton.get()),
                           [self](int result)
                           {
                               if (auto* r = self.get())
                                   r->handleTypeMenuResult(result);
                           });
}

bool EffectRow::hitTest(int x, int y)
{
    // The row counts as hit only where a visible child is, from the front one to the back, each
    // asked in its own coordinates. Elsewhere the mouse goes through to what lies behind the row.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent(i);
        if (child->isVisible() && child->getBounds().contains(x, y) &&
            child->hitTest(x - child->getX(), y - child->getY()))
            return true;
    }
    return false;
}

std::pair<int, int> EffectRow::findParameterLocation(const PinComponent* pin) const
{
    // Ruled out first, since a control without a pin would otherwise match a null one.
    if (pin == nullptr)
        return {-1, -1};
    for (int i = 0; i < getNumFrames(); ++i)
    {
        auto* e = frames[(size_t)i]->getEffect();
        if (e == nullptr)
            continue;
        for (auto* s : e->getSliders())
            if (s->getPin() == pin)
                return {rowIndex, i};
        // Asked through the parameter rather than through the pin shown, so a button whose pin is
        // hidden is found as well.
        for (auto* b : e->getButtons())
            if (b->getParameter() != nullptr && b->getParameter()->getModulationPin() == pin)
                return {rowIndex, i};
    }
    return {-1, -1};
}
