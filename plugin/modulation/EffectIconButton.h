#pragma once

#include "modulation/EffectButton.h"
#include "modulation/EffectSwitchImages.h"

// A 20-pixel picture switch whose name (display and XML) and two pictures the creator gives.
class EffectIconButton : public EffectButton
{
public:
    static constexpr int switchSize = 20;

    EffectIconButton(juce::Button::Listener* listener, ModulationManager* manager, const juce::String& name,
                     float defaultValue, const void* offSvg, size_t offSize, const void* onSvg,
                     size_t onSize);

    EffectSwitchImages images;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EffectIconButton)
};
