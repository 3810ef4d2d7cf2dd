#include "editor/QMTooltipWindow.h"

juce::String QMTooltipWindow::getTipFor(juce::Component& component)
{
    // Nor while a menu or a dialog is open: a tip would show over it, about what lies beneath.
    if (suppressed || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() ||
        juce::Component::getNumCurrentlyModalComponents() > 0)
        return {};
    // JUCE's own rule: a client that is not blocked by a modal component, in a foreground process.
    return juce::TooltipWindow::getTipFor(component);
}
