#pragma once

#include "modulation/ModulationSlider.h"

class Effect;

// A knob of an effect panel: takes over the effect's parameter, whose pin saved cables then address by
// effect row and effect index.
class EffectSlider : public ModulationSlider
{
public:
    EffectSlider(const juce::String& name, QMParameter* parameter, juce::Slider::Listener* effect,
                 ModulationManager* manager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectSlider)
};
