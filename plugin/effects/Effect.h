#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

class ModulationSlider;
class ModulationButton;
class ModulationComboBox;
namespace juce
{
class Component;
}

// Base of every effect of an effect row: per-sample stereo processing, the enable state, and the
// flags through which the audio thread reports a finished removal fade.
class Effect
{
public:
    virtual ~Effect() = default;

    // Audio thread: one stereo frame in place.
    virtual void processStereo(float& left, float& right) = 0;
    virtual int getLatencySamples() const { return 0; }
    virtual void updateParameters() {}
    virtual void reset() {}
    virtual void clear() {}
    virtual void randomize() {}
    virtual void resetToDefaults() {}
    virtual juce::String getTypeId() const = 0;

    std::atomic<bool> enabled{true};
    // Set by the message thread when the effect leaves its row; the audio thread keeps processing
    // it until its fade-out ends and then sets fadeFinished.
    std::atomic<bool> removed{false};
    std::atomic<bool> fadeFinished{false};

    // Registration of the panel's controls (message thread, from the controls' constructors). The layout
    // list keeps the MIX slider last.
    void addSlider(ModulationSlider* slider);
    void addButton(ModulationButton* button);
    void addComboBox(ModulationComboBox* comboBox);

    std::vector<ModulationSlider*> sliders;
    std::vector<ModulationButton*> buttons;
    std::vector<ModulationComboBox*> comboBoxes;
    std::vector<juce::Component*> layoutList;
    std::vector<juce::Component*> headerItems;
    ModulationSlider* mixSlider = nullptr;

private:
    void moveMixSliderToEnd();
};
