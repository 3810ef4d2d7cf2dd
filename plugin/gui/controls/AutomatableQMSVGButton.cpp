/*
 * Holds the binding shared by the row buttons, and an image button that uses it and drops its
 * macro assignment when destroyed.
 */
#include "gui/controls/AutomatableQMSVGButton.h"

#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameter.h"

void AutomatableQMButtonBase::attachRowParameter(QMParamControl& control, QMParameter* parameter)
{
    control.setParameter(parameter);
    // A null parameter still reaches setParameter; only the two writes below need a real one.
    if (parameter == nullptr)
        return;
    parameter->notAutomatable = true;
    parameter->attachedControl = &control;
}

AutomatableQMSVGButton::AutomatableQMSVGButton(const juce::String& name, QMParameter* p, ModulationManager* m)
    : QMSVGButton(name), manager(m)
{
    attachRowParameter(*this, p);
}

AutomatableQMSVGButton::~AutomatableQMSVGButton()
{
    if (manager != nullptr)
        manager->removeMacroAssignment(this);
}
