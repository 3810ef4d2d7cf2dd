#include "editor/QMTooltipWindow.h"

juce::String QMTooltipWindow::getTipFor(juce::Component& component)
{
    if (suppressed || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return {};
    // JUCE's own rule: a client that is not blocked by a modal component, in a foreground process.
    return juce::TooltipWindow::getTipFor(component);
}
