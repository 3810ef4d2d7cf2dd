#include "modulation/Modulator.h"

#include "modulation/Trigger.h"

Modulator::Modulator(ModulationManager& m, ModulationComponent* f) : manager(m), frame(f)
{
}

Modulator::~Modulator() = default;

void Modulator::addSlider(ModulationSlider* slider)
{
    sliders.add(slider);
}

void Modulator::addButton(ModulationButton* button)
{
    buttons.add(button);
}

void Modulator::addComboBox(ModulationComboBox* comboBox)
{
    comboBoxes.add(comboBox);
}

void Modulator::addTrigger(Trigger* trigger, PinComponent* pin)
{
    // Triggers lead the panel layout, in the order they were made.
    if (trigger != nullptr)
        layoutControls.insert(numTriggers++, trigger);
    if (pin != nullptr)
        triggerPins.add(pin);
}
