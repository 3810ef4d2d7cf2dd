#pragma once

#include "modulation/QMMinimizableComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ModulationManager;
class ModulationComponent;
class ModulationSlider;
class ModulationButton;
class ModulationComboBox;
class PinComponent;
class Trigger;

// The base of the modulator types: the panel of a modulation frame and the registry of its controls.
// The controls register themselves when they are made; reset, randomise, lock, colours, refresh, layout and
// saving walk these lists.
class Modulator : public QMMinimizableComponent, public juce::Slider::Listener, public juce::Button::Listener
{
public:
    Modulator(ModulationManager& manager, ModulationComponent* frame);
    ~Modulator() override;

    // Registration (message thread, from the controls' constructors).
    void addSlider(ModulationSlider* slider);
    void addButton(ModulationButton* button);
    void addComboBox(ModulationComboBox* comboBox);
    // A trigger input: its panel control goes after the triggers already listed, its pin onto the pin list.
    void addTrigger(Trigger* trigger, PinComponent* pin);

    // Trigger inputs (audio thread from the modulation ticks, or the row's request queue).
    virtual void retrigger(Trigger* trigger) { juce::ignoreUnused(trigger); }
    virtual void retriggerVoice(Trigger* trigger, int voice) { juce::ignoreUnused(trigger, voice); }
    virtual void release() {}
    virtual void releaseVoice(Trigger* trigger, int voice) { juce::ignoreUnused(trigger, voice); }

    bool isTempoSynced() const { return false; }

    ModulationManager& getManager() const noexcept { return manager; }
    ModulationComponent* getFrame() const noexcept { return frame; }

    void sliderValueChanged(juce::Slider*) override {}
    void buttonClicked(juce::Button*) override {}
    void paint(juce::Graphics&) override {}

    juce::Array<ModulationSlider*> sliders;
    juce::Array<ModulationButton*> buttons;
    juce::Array<ModulationComboBox*> comboBoxes;
    juce::Array<PinComponent*> triggerPins;
    juce::Array<juce::Component*> layoutControls;
    int numTriggers = 0;

private:
    ModulationManager& manager;
    ModulationComponent* frame = nullptr;
};
