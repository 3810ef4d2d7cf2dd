// The modulation row's frames: the default row, adding, duplicating, removing and reordering frames, the
// layout, the colours and the commands on all modulators.
#include "modulation/ModulationManager.h"

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMAddModuleButton.h"
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationHeader.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "modulation/modulators/MasterADSRModulator.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"

#include <algorithm>

// Linear search by address. Callers use the -1 for a frame that is not in the row, null included,
// as their signal to do nothing.
int ModulationManager::indexOfFrame(const ModulationComponent* frame) const
{
    for (size_t i = 0; i < frames.size(); ++i)
        if (frames[i].get() == frame)
            return (int)i;
    return -1;
}

// --- the default row -----------------------------------------------------------------------------------

void ModulationManager::resetModulators()
{
    // The row must be empty first, since addModulator() appends. The order of the calls matters:
    // the master ADSR has to land in slot fixedFrames - 1, where getMasterAdsr() looks for it.
    deleteAllFrames();
    addModulator(ModulatorTypeTable::sineLfo);
    // With a negative setupStage the first frame stays a sine LFO.
    if (processor.setupStage >= 0)
        makeFirstFrameMacro();
    addModulator(ModulatorTypeTable::midiInput);
    addModulator(ModulatorTypeTable::masterAdsr);
    addModulator(ModulatorTypeTable::sineLfo);
    // Defaults are applied after the first frame's type has been settled, so they reach the
    // modulator it ends up with.
    for (auto& frame : frames)
        frame->getModulator()->resetToDefaults();
    // Each added frame scrolled into view; the default row shows from its start, as a restored one does.
    viewport->setViewPosition(0, 0);
    // Each insertion has already reported a change, but before the defaults were applied; this one
    // covers the finished row.
    rowChanged();
}

void ModulationManager::makeFirstFrameMacro()
{
    auto* first = getFrame(0);
    if (first == nullptr)
        return;
    auto* controller = first->getController();
    // The type is switched inside the existing frame, so frame 0 keeps its place and no frame is
    // added.
    controller->setModulatorType(ModulatorTypeTable::macro, nullptr);
    controller->updateTitle();
    rowChanged();
}

MasterADSRModulator* ModulationManager::getMasterAdsr() const
{
    // The result is nullptr when the slot is empty or holds another type, so callers have to check
    // it.
    auto* third = getFrame(fixedFrames - 1);
    return third != nullptr ? dynamic_cast<MasterADSRModulator*>(third->getModulator()) : nullptr;
}

// --- adding and removing -------------------------------------------------------------------------------

void ModulationManager::buildModulatorTypeMenu(juce::PopupMenu& menu)
{
    // Clearing first keeps repeated calls from piling up duplicate entries.
    menu.clear();
    ModulationController::addTypeGroups(menu);
}

void ModulationManager::buttonClicked(juce::Button* button)
{
    if (button != addButton.get())
        return;
    // A plain click adds a sine LFO straight away; a right click lets the user choose the type
    // from a menu.
    if (!addButton->rightClicked)
    {
        addModulator(ModulatorTypeTable::sineLfo);
        return;
    }
    lookAndFeel->applyColourScheme();
    // The menu answers after this method has returned, possibly once the manager is gone, so the
    // callback holds a weak reference and checks it.
    juce::WeakReference<ModulationManager> self(this);
    typeMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(addButton.get()),
                           [self](int result)
                           {
                               if (auto* manager = self.get())
                                   manager->handleTypeMenuResult(result);
                           });
}

void ModulationManager::handleTypeMenuResult(int result)
{
    // Menu ids double as modulator types, from 1 to numTypes. A dismissed menu returns 0 and adds
    // nothing.
    if (result >= 1 && result <= ModulatorTypeTable::numTypes)
        addModulator(result);
}

void ModulationManager::addModulator(int type)
{
    if (isFull())
        return;
    // An index of -1 matches no position, so insertFrame() appends.
    insertFrame(std::make_unique<ModulationComponent>(*this, type), -1);
    updateLayout(false);
}

// Takes ownership and places the frame before the given index. Any index outside the row appends:
// in a row of four, both -1 and 4 put the frame last. When the row is full, the frame is destroyed
// and the row is unchanged.
void ModulationManager::insertFrame(std::unique_ptr<ModulationComponent> frame, int index)
{
    if (frame == nullptr || isFull())
        return;
    // The raw pointer is taken before the move empties the unique_ptr.
    auto* added = frame.get();
    if (index >= 0 && index < getNumFrames())
        frames.insert(frames.begin() + index, std::move(frame));
    else
        frames.push_back(std::move(frame));
    content.addAndMakeVisible(*added);
    // Layout comes before scrolling, because scrollToShow() reads the x position that the layout
    // assigns.
    updateLayout(false);
    updateAddButton();
    scrollToShow(*added);
    rowChanged();
}

void ModulationManager::duplicateModulator(ModulationComponent* frame)
{
    const int index = indexOfFrame(frame);
    // Testing for a full row here also protects the pointer kept below: insertFrame() would
    // otherwise drop the copy and leave it dangling.
    if (index < 0 || isFull())
        return;
    juce::XmlElement element("mod_" + juce::String(frame->getIndex()));
    frame->writeToXml(element);

    // The sine LFO is only a starting type; restoring from the XML gives the copy the original's
    // type and state.
    auto copy = std::make_unique<ModulationComponent>(*this, ModulatorTypeTable::sineLfo);
    auto* added = copy.get();
    insertFrame(std::move(copy), index + 1);
    // Outputs, type, modulator state and the minimised flag; the cables stay with the original.
    added->restoreFromXml(element);
    refreshAllFrames();
    updateLayout(false);
    // Reported again because the insertion's own report came while the copy was still a bare sine
    // LFO.
    rowChanged();
}

void ModulationManager::removeModulator(ModulationComponent* frame)
{
    // The index is compared with findModulatorIndexOfPin() while cables are deleted, so that step
    // has to finish before the erase shifts the later frames.
    const int index = indexOfFrame(frame);
    if (index < 0)
        return;
    // Cables from its outputs and to its modulator's controls and triggers go with it.
    deleteCablesWhere(
        [&](const ConnectorComponent& c)
        {
            return frame->indexOfOutputSource(c.getSourcePin()) > 0 ||
                   (c.getTargetPin() != nullptr && findModulatorIndexOfPin(c.getTargetPin()) == index);
        });
    // Ownership is moved out first, so that erasing the slot does not destroy the frame;
    // retireFrame() then takes it off screen.
    auto removed = std::move(frames[(size_t)index]);
    frames.erase(frames.begin() + index);
    retireFrame(std::move(removed));
    refreshAllFrames();
    updateAddButton();
    updateLayout(false);
    rowChanged();
}

void ModulationManager::deleteAllFrames()
{
    // Cables go while the frames holding their pins are still in place.
    deleteAllCables();
    // The row is emptied before any frame is retired, so code that walks frames meanwhile finds
    // none. dragOrder holds raw pointers to the same frames and is cleared with it.
    auto leaving = std::move(frames);
    frames.clear();
    dragOrder.clear();
    for (auto& frame : leaving)
        retireFrame(std::move(frame));
}

void ModulationManager::retireFrame(std::unique_ptr<ModulationComponent> frame)
{
    // Running glides stop where they are; passing true would jump the frame to its target
    // position.
    frame->animator.cancelAllAnimations(false);
    frame->setVisible(false);
    content.removeChildComponent(frame.get());
    retire(std::move(frame));
}

void ModulationManager::refreshAllFrames()
{
    rebuildAllOutputs();
    updateLayout(false);
}

void ModulationManager::rebuildAllOutputs()
{
    // An output that goes takes the cables to its depth along, which can leave an output passed over
    // before without its cable: the frames rebuild again until no cable went, so that a rebuilt row is
    // the one its saved state gives back.
    for (;;)
    {
        // Comparing the cable count before and after a pass shows whether it removed one. If 5
        // cables become 4, a second pass runs, and it ends the loop if 4 remain.
        const auto before = cables.size();
        for (auto& frame : frames)
            frame->rebuildOutputs();
        if (cables.size() == before)
            break;
    }
}

void ModulationManager::scrollToShow(const ModulationComponent& frame)
{
    // Aims the view's left edge at the frame's left edge; the viewport limits this near the end of
    // the row.
    viewport->setViewPosition(frame.getX(), 0);
}

// --- drag reordering -----------------------------------------------------------------------------------

bool ModulationManager::isAnyFrameDragging() const
{
    return std::any_of(frames.begin(), frames.end(), [](const auto& f) { return f->isDragging(); });
}

void ModulationManager::beginFrameDrag(ModulationComponent*)
{
    // The drag rearranges this copy of the order only. The frames vector stays as it was until
    // finishFrameDrag(), so indices remain valid throughout the drag.
    dragOrder.clear();
    for (auto& frame : frames)
        dragOrder.push_back(frame.get());
}

void ModulationManager::reorderDuringDrag(ModulationComponent* frame)
{
    const int n = (int)dragOrder.size();
    const auto it = std::find(dragOrder.begin(), dragOrder.end(), frame);
    // The first fixedFrames frames keep their places: they cannot be dragged, and a row with no
    // others has nothing to reorder.
    if (n <= fixedFrames || it == dragOrder.end() || it - dragOrder.begin() < fixedFrames)
        return;
    const int x = frame->getX();
    const auto slotAfter = [](const juce::Component* c)
    {
        return c->getRight() + frameGap;
    };

    // s walks the slot starts, summed from widths and gaps rather than read from positions,
    // because the other frames may be in mid-glide. Take movable frames A, B and C, each 100 wide
    // with a gap of 10, in slots at 330, 440 and 550. Dragging B swaps it with A once its x is 330
    // or less, and with C once its x reaches 550.
    int s = slotAfter(dragOrder[fixedFrames - 1]);
    int swapWith = -1;
    int i = fixedFrames;
    for (; i < n; ++i)
    {
        if (dragOrder[(size_t)i] == frame)
        {
            // Stepping over the dragged frame's own slot leaves s at the start of the next one,
            // which is where the search to the right begins.
            s += frame->getWidth() + frameGap;
            break;
        }
        if (x <= s)
        {
            swapWith = i;
            break;
        }
        s += dragOrder[(size_t)i]->getWidth() + frameGap;
    }
    // Frames to the right are tried only when none on the left matched.
    if (swapWith < 0)
        for (int j = i + 1; j < n; ++j)
        {
            if (x >= s)
            {
                swapWith = j;
                break;
            }
            s += dragOrder[(size_t)j]->getWidth() + frameGap;
        }
    if (swapWith < 0)
        return;

    std::iter_swap(it, dragOrder.begin() + swapWith);
    // Every other movable frame glides to its new slot. The dragged one is left to the mouse, but
    // its width still counts in d, which keeps a gap open for it.
    int d = slotAfter(dragOrder[fixedFrames - 1]);
    for (int j = fixedFrames; j < n; ++j)
    {
        auto* other = dragOrder[(size_t)j];
        if (other != frame)
            other->animator.animateComponent(other, other->getBounds().withX(d), 1.0f, glideMilliseconds,
                                             false, 1.0, glideEndSpeed);
        d += other->getWidth() + frameGap;
    }
}

void ModulationManager::finishFrameDrag(ModulationComponent* frame)
{
    // Passing true puts gliding frames at their targets at once, so no animation moves them after
    // the layout below.
    for (auto* f : dragOrder)
        f->animator.cancelAllAnimations(true);
    const auto it = std::find(dragOrder.begin(), dragOrder.end(), frame);
    const int from = indexOfFrame(frame);
    // A frame missing from dragOrder counts as not moved.
    const int to = it != dragOrder.end() ? (int)(it - dragOrder.begin()) : from;
    dragOrder.clear();
    if (from < 0 || to == from || to < fixedFrames || from < fixedFrames)
    {
        // Brings the frame back to its slot. This works only if the frame no longer reports
        // isDragging() by now, since updateLayout() otherwise moves just the cables.
        updateLayout(false);
        return;
    }
    auto moving = std::move(frames[(size_t)from]);
    frames.erase(frames.begin() + from);
    // The target is the frame's index in the finished row, so the erase needs no correction:
    // moving 3 to 5 in a row of six leaves five frames, and inserting at 5 puts it last.
    frames.insert(frames.begin() + to, std::move(moving));
    // updateLayout() numbers the frames too, but not while freeze is set; numbering here keeps the
    // indices right in either case.
    for (int i = 0; i < getNumFrames(); ++i)
        frames[(size_t)i]->setIndex(i);
    updateLayout(false);

    // Scrolls only as far as needed. With a view from 0 to 600 and a frame from 550 to 700, the
    // view moves to 100; a frame already in view causes no scroll.
    const auto view = viewport->getViewArea();
    if (frame->getX() < view.getX())
        viewport->setViewPosition(frame->getX(), view.getY());
    else if (frame->getRight() > view.getRight())
        viewport->setViewPosition(frame->getRight() - view.getWidth(), view.getY());
    rowChanged();
}

// --- layout --------------------------------------------------------------------------------------------

void ModulationManager::updateLayout(bool rebuildPins)
{
    // While freeze is set nothing is placed and the host gets no signal from here.
    if (freeze.load(std::memory_order_acquire))
        return;
    // Placing frames now would pull the dragged one away from the mouse, so only the cables
    // follow.
    if (isAnyFrameDragging())
    {
        updateConnectorPositions();
        return;
    }

    const int t = viewport->getScrollBarThickness();
    // The row hangs from the bottom edge, so a taller editor adds its space above the row.
    const int rowY = getHeight() - t - viewportFromBottom;
    sideStrip.setBounds(sideStripX, rowY + rowTop, sideStripWidth, sideStripHeight);
    int x = firstFrameX;
    for (int i = 0; i < getNumFrames(); ++i)
    {
        auto& frame = *frames[(size_t)i];
        frame.setIndex(i);
        // Colours follow position and repeat after numFrameColours frames, so a moved frame takes
        // the colour of its new place.
        frame.setColour(juce::Colour(frameColours[(size_t)(i % numFrameColours)]));
        // Runs before the width is read, so that any change it makes to the width counts in the
        // next frame's x.
        frame.layoutOutputs();
        frame.setTopLeftPosition(x, rowTop);
        x += frame.getWidth() + frameGap;
    }
    addButton->setBounds(x, rowTop, addButtonWidth, addButtonHeight);
    // Room for the add button is kept even when a full row hides it.
    content.setSize(x + addButtonWidth + frameGap, contentHeight);

    // The scroll bar's thickness is added to the height so that the bar does not cover the frames.
    viewport->setBounds(viewportX, rowY, juce::jmax(0, getWidth() - viewportX), t + contentHeight);
    viewport->setVisible(true);
    header->setVisible(false);
    globalSettings->setBounds(0, getHeight() - settingsFromBottom, getWidth(), settingsHeight);

    // Rebuilt outputs need placing again, hence the nested call. It passes false, so the recursion
    // stops after one level.
    if (rebuildPins)
    {
        rebuildAllOutputs();
        updateLayout(false);
        updateConnectorVisibility();
    }
    updateConnectorPositions();
    updateColours();
    // A layout that runs to its end tells the host that the state changed; the early returns above
    // do not.
    signalStateChangeToHost();
}

void ModulationManager::updateAddButton()
{
    addButton->setVisible(!isFull());
}

void ModulationManager::resetFooterMode()
{
    footerMode = 0;
    updateLayout(false);
}

void ModulationManager::setCablesHidden(bool hidden)
{
    cablesHidden = hidden;
    // Passing true matters here: that branch of updateLayout() is the one that calls
    // updateConnectorVisibility().
    updateLayout(true);
}

void ModulationManager::switchOffCollapseAll()
{
    // The button changes silently, so its listeners do not run; the cables are brought back
    // directly below, and only if they were hidden.
    sideStrip.getCollapseButton().setToggleState(false, juce::dontSendNotification);
    if (cablesHidden)
        setCablesHidden(false);
}

// --- colours -------------------------------------------------------------------------------------------

void ModulationManager::updateColours()
{
    // Without a scheme there is nothing to apply, so a layout may run before one is set.
    if (colourScheme == nullptr)
        return;
    for (auto* pin : pins)
        pin->setColour(colourScheme->pinColour());
    juce::Component::setColour(rowBackgroundColourId, juce::Colour(rowBackgroundColour));
    viewport->applyColourScheme(*colourScheme);
    addButton->applyColourScheme(*colourScheme);
    globalSettings->applyTextColours();
    applyFrameColours();
}

void ModulationManager::applyFrameColours()
{
    for (auto& frame : frames)
    {
        frame->applyColours();
        frame->getController()->applyColours();
        // The menu bars and arrows take the frame's colour.
        frame->getController()->refreshIconColour();
    }
}

// --- commands on all modulators ------------------------------------------------------------------------

void ModulationManager::setFramesMinimised(bool minimised)
{
    // Starts at 1, so the first frame keeps its size.
    for (int i = 1; i < getNumFrames(); ++i)
        frames[(size_t)i]->setMinimised(minimised);
}

void ModulationManager::setAllFramesMuted(bool muted)
{
    // Going through the button with a synchronous notification runs its listeners before the next
    // frame is handled, just as a click would.
    for (auto& frame : frames)
        frame->getController()->getMuteButton().setToggleState(muted, juce::sendNotificationSync);
}

void ModulationManager::randomizeAll()
{
    for (auto& frame : frames)
        frame->getModulator()->randomize();
}

void ModulationManager::resetAllToDefaults()
{
    for (auto& frame : frames)
        frame->getModulator()->resetToDefaults();
}

void ModulationManager::lockAll()
{
    for (auto& frame : frames)
        frame->getModulator()->setAllLocked(true);
}

void ModulationManager::unlockAll()
{
    for (auto& frame : frames)
        frame->getModulator()->setAllLocked(false);
}

void ModulationManager::refreshControls()
{
    for (auto& frame : frames)
        frame->refreshControls();
}

// Claims a point only where a visible child accepts it, so clicks on the empty area reach whatever
// lies behind the manager.
bool ModulationManager::hitTest(int x, int y)
{
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent(i);
        // The child is asked in its own coordinates: for a child at 40, 300 the point 50, 320
        // becomes 10, 20. The bounds test runs first, so the child only sees points inside it.
        if (child->isVisible() && child->getBounds().contains(x, y) &&
            child->hitTest(x - child->getX(), y - child->getY()))
            return true;
    }
    return false;
}
