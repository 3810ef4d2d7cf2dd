#include "modulation/Modulator.h"

Modulator::Modulator(ModulationManager& m, ModulationComponent* f) : manager(m), frame(f) {}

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
    juce::ignoreUnused(trigger);
    triggerPins.add(pin);
}
