/*
 * Draws the frame around one effect of the row and turns mouse gestures on it into row operations.
 * The effect itself belongs to a controller child, and each use of it here allows for there being
 * none. Presses on the title open a menu or start a drag; the drag moves the frame within the
 * row's content, and the release hands the final position to the row for reordering. Two separate
 * flags shape the frame: its own minimised state sets the width, the row's sets the height.
 */
#include "effects/EffectComponent.h"

#include "effects/Effect.h"
#include "effects/EffectController.h"
#include "effects/EffectRow.h"
#include "gui/QMLookAndFeel.h"
#include "gui/QMMenuOptions.h"
#include "modulation/ModulationViewport.h"
#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"

#include <cmath>

namespace
{
enum FrameMenuItem
{
    // Numbering starts at 1 because a PopupMenu reports 0 when it is dismissed without a choice; 0
    // then falls through to the default case of handleMenuResult.
    duplicateItem = 1,
    cutItem,
    copyItem,
    pasteItem,
    removeItem,
    randomizeItem,
    resetItem,
    lockItem,
    unlockItem
};
constexpr float frameSaturation = 0.5f;
constexpr float frameBrightness = 0.5f;
} // namespace

EffectComponent::EffectComponent(EffectRow& r, int i, int type, bool enabled) : index(i), row(r)
{
    setSize(startWidth, height);
    // The controller receives this frame while it is still under construction. Until the
    // assignment completes, getEffect would dereference a null controller.
    controller = std::make_unique<EffectController>(row, *this, type, enabled);
    controller->setBounds(0, 0, controller->getWidth(), getHeight());
    addAndMakeVisible(*controller);
    frameColour = juce::Colour::fromHSV(juce::Random::getSystemRandom().nextFloat(), frameSaturation,
                                        frameBrightness, 1.0f);
    // Listens to nested children too, so presses on the title label reach the handlers here. Their
    // event positions are relative to the child that was hit and must be converted before use.
    addMouseListener(this, true);
}

EffectComponent::~EffectComponent()
{
    removeMouseListener(this);
    // Passing false stops running animations where they are instead of jumping components to their
    // end positions.
    animator.cancelAllAnimations(false);
}

Effect* EffectComponent::getEffect() const
{
    return controller->getEffect();
}

void EffectComponent::writeToXml(juce::XmlElement& element)
{
    element.setAttribute("index", index);
    element.setAttribute("tempoSync", 0);
    // The key is spelled "minimized", unlike the field; readFromXml looks for the same spelling.
    element.setAttribute("minimized", minimised ? 1 : 0);
    if (auto* effect = getEffect())
        effect->writeToXml(element);
}

// Restores the controller's content and the minimised flag; a missing flag keeps the present
// state. The saved index is not read back here, and no layout is triggered.
void EffectComponent::readFromXml(juce::XmlElement& element)
{
    controller->readFromXml(element);
    if (element.hasAttribute("minimized"))
        minimised = element.getBoolAttribute("minimized", minimised);
}

// With a colour scheme present, the given colour only becomes the slider fill, and only while the
// effect is on; the frame itself takes the scheme's panel background. Without a scheme the given
// colour paints the frame.
void EffectComponent::setFrameColour(juce::Colour colour)
{
    frameColour = colour;
    const auto* manager = row.getManager();
    if (manager != nullptr && manager->colourScheme != nullptr)
    {
        const auto* effect = getEffect();
        const bool on = effect != nullptr && effect->isEnabled();
        setColour(juce::Slider::rotarySliderFillColourId, on ? colour : juce::Colour(switchedOffFill));
        setColour(juce::Slider::rotarySliderOutlineColourId, juce::Colour(outlineColour));
        setColour(juce::Slider::backgroundColourId, manager->colourScheme->panelBackground);
        frameColour = manager->colourScheme->panelBackground;
    }
    repaint();
}

void EffectComponent::setIndex(int i)
{
    index = i;
    if (auto* effect = getEffect())
        effect->setPositionIndex(i);
}

void EffectComponent::setMinimised(bool flag)
{
    minimised = flag;
    row.updateLayout();
}

void EffectComponent::updateSize()
{
    controller->updateLayout();
    const auto* effect = getEffect();
    // A minimised frame still grows to the effect's right edge, so the effect's panel is not cut
    // off.
    const int w = minimised ? juce::jmax(minimisedWidth, effect != nullptr ? effect->getRight() : 0)
                            : controller->getWidth();
    setSize(w, rowMinimised ? compactHeight : height);
}

bool EffectComponent::isOnTitle(const juce::MouseEvent& event) const
{
    const auto& title = controller->getTitleLabel();
    return title.getLocalBounds().toFloat().contains(
        title.getLocalPoint(event.eventComponent, event.position));
}

void EffectComponent::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && event.mods.isAltDown())
        return;
    if (!isOnTitle(event))
        return;
    if (event.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel(&row.getMenuLookAndFeel());
        menu.addItem(duplicateItem, "Duplicate Effect", !row.isFull());
        menu.addItem(cutItem, "Cut Effect");
        menu.addItem(copyItem, "Copy Effect");
        menu.addItem(pasteItem, "Paste Effect", row.canPasteEffect());
        menu.addItem(removeItem, "Remove Effect");
        menu.addItem(lockItem, "Lock Effect");
        menu.addItem(unlockItem, "Unlock Effect");
        menu.addItem(randomizeItem, "Randomize Effect");
        menu.addItem(resetItem, "Reset Effect");
        // The menu returns at once and its callback runs later, when the frame may already be
        // gone; the weak reference then turns the choice into a no-op.
        juce::WeakReference<EffectComponent> self(this);
        menu.showMenuAsync(QMMenuOptions::atPointer(*this),
                           [self](int result)
                           {
                               if (auto* f = self.get())
                                   f->handleMenuResult(result);
                           });
        return;
    }
    dragging = true;
    // Drawn over the other frames while it moves across them.
    toFront(false);
    dragStart = getPosition();
    grabOffset = event.getEventRelativeTo(this).getMouseDownPosition();
    row.beginDrag();
    // Repeats drag events while the pointer rests, so auto-scrolling in mouseDrag continues
    // without movement.
    beginDragAutoRepeat(dragRepeatMilliseconds);
}

// Nothing touches the frame after a call into the row, which leaves the row free to delete it.
void EffectComponent::handleMenuResult(int result)
{
    auto* effect = getEffect();
    switch (result)
    {
    case duplicateItem:
        row.duplicateEffect(this);
        break;
    case cutItem:
        row.cutEffect(this);
        break;
    case copyItem:
        row.copyEffect(this);
        break;
    case pasteItem:
        row.pasteEffect();
        break;
    case removeItem:
        row.removeEffect(this, true);
        break;
    case randomizeItem:
        if (effect != nullptr)
            effect->randomize();
        break;
    case resetItem:
        if (effect != nullptr)
            effect->resetToDefaults();
        break;
    case lockItem:
    case unlockItem:
        if (effect != nullptr)
            effect->setAllLocked(result == lockItem);
        break;
    default:
        break;
    }
}

void EffectComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (!dragging)
        return;
    // Near an end of the view the row scrolls; the frame follows the pointer in the row's content and
    // stays inside it, so what the row shows is where it lands.
    auto& view = row.getViewport();
    const auto inView = event.getEventRelativeTo(&view).getPosition();
    view.autoScroll(inView.x, inView.y, autoScrollBorder, autoScrollSpeed);
    auto& content = row.getContent();
    // The grab offset keeps the grabbed point under the pointer: pointer at 300, grabbed at 40,
    // gives a left edge of 260. In content 800 wide, a frame 200 wide is held to 0..600.
    const int x = event.getEventRelativeTo(&content).getPosition().x - grabOffset.x;
    setBounds(juce::jlimit(0, juce::jmax(0, content.getWidth() - getWidth()), x), dragStart.y, getWidth(),
              getHeight());
    if (auto* manager = row.getManager())
        manager->updateConnectorPositions();
    row.dragEffect(this);
}

void EffectComponent::mouseUp(const juce::MouseEvent& event)
{
    // The handlers below may delete this frame.
    juce::WeakReference<EffectComponent> self(this);
    // Copied to a local because the row member cannot be read once the frame is deleted.
    auto& owner = row;
    if (dragging)
    {
        dragging = false;
        owner.updateLayout();
        owner.reorderEffect(this);
    }
    if (self == nullptr)
        return;
    // Screen positions stay comparable although the frame moves during a drag. An offset of (3, 4)
    // counts as 5 pixels; below expandMovement the release is a click and expands a minimised row.
    const auto moved = event.getScreenPosition() - event.getMouseDownScreenPosition();
    if (owner.isMinimised() &&
        juce::roundToInt(std::hypot((double)moved.x, (double)moved.y)) < expandMovement)
        owner.setMinimised(false);
}

void EffectComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (!isOnTitle(event))
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    minimised = !minimised;
    row.updateLayout();
    if (!minimised)
        row.switchOffCollapseAll();
}

void EffectComponent::paint(juce::Graphics& g)
{
    g.setColour(frameColour);
    // The strip of pinStrip pixels at the bottom stays unpainted.
    g.fillRoundedRectangle(0.0f, 0.0f, (float)getWidth(), (float)(getHeight() - pinStrip), cornerRadius);
    const auto* manager = row.getManager();
    const auto line = manager != nullptr && manager->colourScheme != nullptr
                          ? manager->colourScheme->backgroundColour()
                          : juce::Colour(EffectRow::rowColour);
    g.setColour(line);
    const float y = (float)(rowMinimised ? compactHeaderLineY : headerLineY);
    g.drawLine(0.0f, y, (float)getWidth(), y, 1.0f);
}
