// The modulation row's cables: making and removing connections, dragging cables between pins, moving cables
// to a replacing effect or modulator, and the cables' places, colours and visibility.
#include "modulation/ModulationManager.h"

#include "effects/EffectRow.h"
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"

#include <algorithm>

namespace
{
constexpr int autoScrollBorder = 20;
constexpr int autoScrollStep = 5;

const juce::String& keyOf(const QMParameter* parameter)
{
    static const juce::String none;
    return parameter != nullptr ? parameter->xmlKey : none;
}

PinComponent* pinOf(const ModulationSlider* slider)
{
    return slider->getPin();
}

PinComponent* pinOf(const ModulationButton* button)
{
    return button->getCompanionPin();
}

// A control's pin with the parameter's XML key, for matching controls of two instances of one kind.
template <typename Control>
std::vector<std::pair<PinComponent*, juce::String>> keyedPins(const Control& controls)
{
    std::vector<std::pair<PinComponent*, juce::String>> result;
    for (auto* control : controls)
        if (control != nullptr)
            result.emplace_back(pinOf(control), keyOf(control->getParameter()));
    return result;
}

// Visible, and so is every parent up to the top: a pin can be hit without the row being on screen.
bool isShownWithin(const juce::Component& c, const juce::Component& top)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
    {
        if (p == &top)
            return true;
        if (!p->isVisible())
            return false;
    }
    return false;
}

PinComponent* findByKey(const std::vector<std::pair<PinComponent*, juce::String>>& pins,
                        const juce::String& key)
{
    for (const auto& [pin, k] : pins)
        if (k == key)
            return pin;
    return nullptr;
}
} // namespace

// --- connections ---------------------------------------------------------------------------------------

bool ModulationManager::isPinConnected(const PinComponent* pin) const
{
    if (pin == nullptr)
        return false;
    if (std::any_of(cables.begin(), cables.end(),
                    [pin](const auto& c) { return c->getSourcePin() == pin || c->getTargetPin() == pin; }))
        return true;
    // A source entry made without a cable counts too.
    return pin->getNumSources() > 0 ||
           std::any_of(pins.begin(), pins.end(),
                       [pin](const PinComponent* p)
                       {
                           const auto& sources = p->getSources();
                           return std::find(sources.begin(), sources.end(), pin) != sources.end();
                       });
}

bool ModulationManager::areConnected(const PinComponent* source, const PinComponent* target) const
{
    return source != nullptr && target != nullptr &&
           std::any_of(cables.begin(), cables.end(),
                       [source, target](const auto& c)
                       { return c->getSourcePin() == source && c->getTargetPin() == target; });
}

void ModulationManager::connectPins(PinComponent* source, PinComponent* target)
{
    // A cable runs from an output to an input; anything else, and a second equal cable, is refused.
    if (source == nullptr || target == nullptr || source == target || source->isTarget || !target->isTarget ||
        areConnected(source, target))
        return;
    auto cable = std::make_unique<ConnectorComponent>(*this);
    auto* added = cable.get();
    cables.push_back(std::move(cable));
    addChildComponent(added);
    added->setVisible(footerMode == 0);
    added->setColour(colourScheme != nullptr ? colourScheme->pinColour() : juce::Colour(0xff000000));
    added->setSourcePin(source);
    added->setTargetPin(target);
    target->addSource(source);
    rowChanged();
}

void ModulationManager::removeConnector(ConnectorComponent* cable)
{
    const auto it =
        std::find_if(cables.begin(), cables.end(), [cable](const auto& c) { return c.get() == cable; });
    if (it == cables.end())
        return;
    // The list lets go without deleting: the caller owns the cable now (a picked-up cable becomes the
    // dragged one, every other caller deletes it).
    it->release();
    cables.erase(it);
    released = cable;
    if (cable->isConnected())
        cable->getTargetPin()->removeSource(cable->getSourcePin());
    rowChanged();
}

int ModulationManager::deleteCablesWhere(const std::function<bool(const ConnectorComponent&)>& picks)
{
    int removed = 0;
    for (size_t i = 0; i < cables.size();)
    {
        if (!picks(*cables[i]))
        {
            ++i;
            continue;
        }
        std::unique_ptr<ConnectorComponent> cable(cables[i].get());
        removeConnector(cable.get());
        released = nullptr;
        ++removed;
    }
    return removed;
}

void ModulationManager::deleteAllCables()
{
    draggedCable.reset();
    deleteCablesWhere([](const ConnectorComponent&) { return true; });
}

void ModulationManager::removeConnectionsOfPin(const PinComponent* source)
{
    if (source == nullptr)
        return;
    deleteCablesWhere([source](const ConnectorComponent& c) { return c.getSourcePin() == source; });
    // Source entries made without a cable go too: none may outlive its output.
    bool changed = false;
    for (auto* target : pins)
        while (target->isTarget && std::find(target->getSources().begin(), target->getSources().end(),
                                             source) != target->getSources().end())
        {
            target->removeSource(const_cast<PinComponent*>(source));
            changed = true;
        }
    if (changed)
        rowChanged();
}

void ModulationManager::removeConnectionsOfOutputs(const ModulationComponent& frame)
{
    for (int i = 0; i < frame.getNumOutputComponents(); ++i)
        removeConnectionsOfPin(frame.getOutputSource(i));
}

void ModulationManager::retargetCables(PinComponent* oldPin, PinComponent* newPin)
{
    if (oldPin == nullptr)
        return;
    for (size_t i = 0; i < cables.size();)
    {
        auto& cable = *cables[i];
        if (cable.getTargetPin() != oldPin)
        {
            ++i;
            continue;
        }
        if (newPin != nullptr && newPin->isTarget)
        {
            cable.setTargetPin(newPin);
            newPin->addSource(cable.getSourcePin());
            ++i;
            continue;
        }
        std::unique_ptr<ConnectorComponent> doomed(cables[i].get());
        removeConnector(doomed.get());
        released = nullptr;
    }
    rowChanged();
}

void ModulationManager::moveModulatorConnections(const Modulator& oldModulator, const Modulator& newModulator)
{
    const auto newSliders = keyedPins(newModulator.getSliders());
    for (const auto& [pin, key] : keyedPins(oldModulator.getSliders()))
        retargetCables(pin, findByKey(newSliders, key));
    const auto newButtons = keyedPins(newModulator.getButtons());
    for (const auto& [pin, key] : keyedPins(oldModulator.getButtons()))
        retargetCables(pin, findByKey(newButtons, key));
    const auto oldTriggers = oldModulator.getTriggerPins();
    const auto newTriggers = newModulator.getTriggerPins();
    for (int i = 0; i < oldTriggers.size(); ++i)
        retargetCables(oldTriggers[i], i < newTriggers.size() ? newTriggers[i] : nullptr);
}

// --- dragging ------------------------------------------------------------------------------------------

PinComponent* ModulationManager::getPinAt(juce::Point<float> point) const
{
    auto* top = getTopLevelComponent();
    for (auto* pin : pins)
    {
        if (!isShownWithin(*pin, *top))
            continue;
        // The pin's area in the row's own coordinates: the conversion takes every scale and transform
        // between the two (the panel's, the host's), so it meets the point where the mouse is.
        if (getLocalArea(pin, pin->getLocalBounds().toFloat()).contains(point))
            return pin;
    }
    return nullptr;
}

void ModulationManager::unhighlightPinsExcept(const PinComponent* a, const PinComponent* b)
{
    for (auto* pin : pins)
        if (pin != a && pin != b && pin->highlighted)
        {
            pin->highlighted = false;
            pin->repaint();
        }
}

void ModulationManager::beginCableDrag(PinComponent* source, PinComponent* target,
                                       const juce::MouseEvent& event)
{
    if (footerMode != 0)
        return;
    if (cablesHidden)
        setCablesHidden(false);

    // A cable of the row that just took itself out of the list is picked up; anything else starts anew.
    auto* picked = dynamic_cast<ConnectorComponent*>(event.eventComponent);
    if (picked != nullptr && picked == released && picked != draggedCable.get())
        draggedCable.reset(picked);
    else
        draggedCable = std::make_unique<ConnectorComponent>(*this);
    released = nullptr;

    if (colourScheme != nullptr)
        draggedCable->setColour(colourScheme->pinColour());
    draggedCable->setSourcePin(source);
    draggedCable->setTargetPin(target);
    addAndMakeVisible(*draggedCable);
    draggedCable->toFront(false);
    dragCable(event);
}

void ModulationManager::dragCable(const juce::MouseEvent& event)
{
    if (draggedCable == nullptr)
        return;
    draggedCable->setTooltip({});
    const auto at = event.getEventRelativeTo(this).position;

    const auto vp = viewport->getLocalPoint(this, at.roundToInt());
    const bool withinRow = at.y >= (float)viewport->getY() && at.y < (float)viewport->getBottom();
    if (processor.getEffectRows().empty() || withinRow)
        viewport->autoScroll(vp.x, vp.y, autoScrollBorder, autoScrollStep);

    auto* p = getPinAt(at);
    auto* source = draggedCable->getSourcePin();
    auto* target = draggedCable->getTargetPin();
    bool valid = false;
    if (p != nullptr)
    {
        auto* s2 = source;
        auto* t2 = target;
        if (s2 == nullptr && !p->isTarget)
            s2 = p;
        else if (t2 == nullptr && p->isTarget)
            t2 = p;
        valid = s2 != nullptr && t2 != nullptr && s2 != t2 && !s2->isTarget && t2->isTarget &&
                !areConnected(s2, t2);
    }
    unhighlightPinsExcept(source, target);

    juce::Point<float> end = at;
    if (valid)
    {
        p->highlighted = true;
        p->repaint();
        const auto corner = getLocalPoint(p, juce::Point<int>());
        end = {(float)corner.x + (float)p->getWidth() * 0.5f, (float)corner.y + (float)p->getHeight() * 0.5f};
        draggedCable->setTooltip(p->getTooltip());
    }
    if (source != nullptr)
        draggedCable->setTargetPoint(end.x, end.y);
    else
        draggedCable->setSourcePoint(end.x, end.y);
}

void ModulationManager::endCableDrag(const juce::MouseEvent& event)
{
    if (draggedCable == nullptr)
        return;
    draggedCable->setTooltip({});
    auto* source = draggedCable->getSourcePin();
    auto* target = draggedCable->getTargetPin();
    // Read before the cable goes: it may be the event's own component, whose mouse-up this is (JUCE's
    // dispatch tolerates its deletion here, but not a conversion through it afterwards).
    const auto at = event.getEventRelativeTo(this).position;
    draggedCable.reset();

    auto* p = getPinAt(at);
    if (p != nullptr)
    {
        if (source != nullptr)
        {
            if (!p->isTarget)
                return;
            target = p;
        }
        else
        {
            if (p->isTarget)
                return;
            source = p;
        }
        connectPins(source, target);
    }
    refreshAllFrames();
    unhighlightPinsExcept(nullptr, nullptr);
}

// --- places, colours, visibility -----------------------------------------------------------------------

void ModulationManager::updateConnectorPositions()
{
    for (auto& cable : cables)
    {
        if (auto* source = cable->getSourcePin(); source != nullptr && source->ownerFrame != nullptr)
            cable->setColour(source->ownerFrame->getColour());
        cable->refresh();
    }
    // A scroll moves pins into and out of their rows' view.
    updateConnectorVisibility();
}

bool ModulationManager::isCableShown(const ConnectorComponent& cable) const
{
    if (cablesHidden || footerMode != 0)
        return false;
    // An end hidden by its owner, or scrolled out of its row's view, would leave the cable running off
    // across the window.
    for (const auto* pin : {cable.getSourcePin(), cable.getTargetPin()})
        if (pin != nullptr && (pin->hidden || !ModulationViewport::isCentreInView(*pin)))
            return false;
    return true;
}

void ModulationManager::updateConnectorVisibility()
{
    for (auto& cable : cables)
        cable->setVisible(isCableShown(*cable));
}
