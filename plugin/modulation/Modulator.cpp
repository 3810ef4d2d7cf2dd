#include "modulation/Modulator.h"

#include "modulation/ModulationButton.h"
#include "modulation/ModulationComboBox.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"

Modulator::Modulator(ModulationManager& m, ModulationComponent* f) : manager(m), frame(f)
{
}

Modulator::~Modulator() = default;

void Modulator::addSlider(ModulationSlider* slider)
{
    if (slider == nullptr)
        return;
    sliders.add(slider);
    layoutControls.add(slider);
}

void Modulator::addButton(ModulationButton* button)
{
    if (button == nullptr)
        return;
    buttons.add(button);
    layoutControls.add(button);
}

void Modulator::addComboBox(ModulationComboBox* comboBox)
{
    if (comboBox == nullptr)
        return;
    comboBoxes.add(comboBox);
    layoutControls.add(comboBox);
}

void Modulator::addTrigger(Trigger* trigger, PinComponent* pin)
{
    // Triggers lead the panel layout, in the order they were made.
    if (trigger != nullptr)
        layoutControls.insert(numTriggers++, trigger);
    if (pin != nullptr)
        triggerPins.add(pin);
}
