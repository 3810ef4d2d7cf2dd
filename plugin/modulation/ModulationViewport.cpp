#include "modulation/ModulationViewport.h"

#include "modulation/ModulationManager.h"

ModulationViewport::ModulationViewport(ModulationManager* m, juce::Component* content) : manager(m)
{
    setViewedComponent(content, false);
    setScrollBarThickness(scrollBarThickness);
}

ModulationViewport::~ModulationViewport() = default;

void ModulationViewport::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto sideways = wheel;
    if (event.mods.isShiftDown())
    {
        if (sideways.deltaX == 0.0f)
        {
            sideways.deltaX = sideways.deltaY;
            sideways.deltaY = 0.0f;
        }
    }
    else if (std::abs(sideways.deltaY) * verticalDominance > std::abs(sideways.deltaX))
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }

    if (useMouseWheelMoveIfNeeded(event, sideways))
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove(event.getEventRelativeTo(parent), sideways);
}

void ModulationViewport::visibleAreaChanged(const juce::Rectangle<int>&)
{
    if (manager != nullptr)
        manager->updateConnectorPositions();
}
