/*
 * Gives a modulation button its own look-and-feel object, which points at the processor's colour
 * scheme when there is a manager.
 */
#include "modulation/EffectButton.h"

#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"

EffectButton::EffectButton(const juce::String& name, const juce::String& textKind, float defaultValue,
                           int width, int buttonHeight, juce::Button::Listener* owner, ModulationManager* m,
                           const juce::String& xmlName, bool svg)
    : ModulationButton(name, textKind, defaultValue, width, buttonHeight, owner, m, xmlName, svg),
      lookAndFeel(std::make_unique<QMEffectButtonLookAndFeel>())
{
    if (manager != nullptr)
        lookAndFeel->colourScheme = &manager->getProcessor().colourScheme;
    setLookAndFeel(lookAndFeel.get());
}

EffectButton::~EffectButton()
{
    // The look is a member and dies before the Component base, so the component must let go of it
    // first.
    setLookAndFeel(nullptr);
}
