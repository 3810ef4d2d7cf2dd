/*
 * Scrolls a row of frames sideways and keeps the cables attached to them. A wheel turn is either
 * used up here or passed to the parent, and a change of the visible area makes the manager
 * reposition its connectors. With a null manager the row still scrolls, but no connectors are
 * updated.
 */
#include "modulation/ModulationViewport.h"

#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"

ModulationViewport::ModulationViewport(ModulationManager* m, juce::Component* content) : manager(m)
{
    // The manager must already be stored at this point, because setting the content can trigger
    // visibleAreaChanged.
    setViewedComponent(content, false);
    setScrollBarThickness(scrollBarThickness);
}

ModulationViewport::~ModulationViewport() = default;

void ModulationViewport::applyColourScheme(const QMColourScheme& scheme)
{
    for (auto* bar : {&getHorizontalScrollBar(), &getVerticalScrollBar()})
    {
        bar->setColour(juce::ScrollBar::thumbColourId, scheme.inactive);
        bar->setColour(juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
        bar->setColour(juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    }
}

bool ModulationViewport::isCentreInView(const juce::Component& c)
{
    auto* view = c.findParentComponentOfClass<juce::Viewport>();
    if (view == nullptr)
        return true;
    const auto centre = view->getLocalPoint(&c, c.getLocalBounds().getCentre());
    return juce::Rectangle<int>(view->getViewWidth(), view->getViewHeight()).contains(centre);
}

void ModulationViewport::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto sideways = wheel;
    if (event.mods.isShiftDown())
    {
        // Some platforms already turn a Shift wheel into deltaX, so the axes are swapped only when
        // deltaX is 0.
        if (sideways.deltaX == 0.0f)
        {
            sideways.deltaX = sideways.deltaY;
            sideways.deltaY = 0.0f;
        }
    }
    else if (std::abs(sideways.deltaY) * verticalDominance > std::abs(sideways.deltaX))
    {
        // With deltaX 0.5, a deltaY of 0.06 gives 0.6 and goes to the parent, while 0.04 gives 0.4
        // and scrolls the row.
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
