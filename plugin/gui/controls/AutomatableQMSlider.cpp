/*
 * Binds a slider and its parameter to each other when made, leaving notAutomatable alone, and
 * drops the slider's macro assignment on destruction.
 */
#include "gui/controls/AutomatableQMSlider.h"

#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameter.h"

AutomatableQMSlider::AutomatableQMSlider(const juce::String& name, QMParameter* p, ModulationManager* m)
    : QMSlider(name), manager(m)
{
    setParameter(p);
    if (p != nullptr)
        p->attachedControl = this;
}

AutomatableQMSlider::~AutomatableQMSlider()
{
    if (manager != nullptr)
        manager->removeMacroAssignment(this);
}
