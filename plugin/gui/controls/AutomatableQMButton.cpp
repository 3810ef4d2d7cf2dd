/*
 * Builds a toggle bound through attachRowParameter and, when it has a manager, drops its macro
 * assignment on destruction.
 */
#include "gui/controls/AutomatableQMButton.h"

#include "modulation/ModulationManager.h"

AutomatableQMButton::AutomatableQMButton(const juce::String& name, QMParameter* p, ModulationManager* m)
    : QMButton(name), manager(m)
{
    attachRowParameter(*this, p);
}

AutomatableQMButton::~AutomatableQMButton()
{
    if (manager != nullptr)
        manager->removeMacroAssignment(this);
}
