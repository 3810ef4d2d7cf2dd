#include "modulation/EffectButtonModulated.h"

#include "gui/controls/AutomatableQMButton.h"
#include "modulation/ModulationManager.h"
#include "gui/controls/QMFittedFont.h"
#include "modulation/PinComponent.h"

namespace
{
// Space between the name and each side of the switch.
constexpr int labelSideSpace = 2;
} // namespace

EffectButtonModulated::EffectButtonModulated(const juce::String& name, const juce::String& textKind,
                                             float defaultValue, juce::Button::Listener* owner,
                                             ModulationManager* m, bool shouldShowPin,
                                             const juce::String& xmlName)
    : EffectButton(name, textKind, defaultValue, buildSize, buildSize, owner, m, xmlName, false),
      showPin(shouldShowPin)
{
    parameter->createModulationPin(manager, 0.0f, 0.0f);
    auto* pin = getPin();
    if (pin != nullptr)
    {
        pin->isControlPin = true;
        pin->isEffectParameter = true;
    }
    parameter->notAutomatable = true;
    auto* toggle = static_cast<AutomatableQMButton*>(button.get());
    if (pin != nullptr && showPin)
        toggle->addCompanion(pin, true);

    nameLabel.setText(juce::translate(name), juce::dontSendNotification);
    // CONNECT and DC BLOCK are wider than the switch at the full size: the name takes a smaller font. It
    // keeps clear of the switch's sides, so the names of switches side by side read apart.
    nameLabel.setBorderSize({1, labelSideSpace, 1, labelSideSpace});
    nameLabel.setBounds(0, 0, panelWidth, labelHeight);
    QMFittedFont::fitLabel(nameLabel, juce::Font(labelFontSize, juce::Font::bold));
    nameLabel.setJustificationType(juce::Justification::centred);
    nameLabel.setColour(juce::Label::textColourId, juce::Colour(labelColour));
    nameLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.setBounds(0, 0, panelWidth, labelHeight);
    addAndMakeVisible(nameLabel);

    button->setButtonText({});
    button->setBounds(buttonX, nameLabel.getBottom() + buttonGap, buttonSize, buttonSize);

    if (pin != nullptr && showPin)
    {
        pin->setBounds((int)(pinCentreX - pin->getWidth() * 0.5), pinY, pin->getWidth(), pin->getHeight());
        addAndMakeVisible(pin);
    }
    setSize(panelWidth, panelHeight);
    // The switch is this wide from now on: a later layout by the collapsible base must not widen it to the
    // size the button base was built at.
    setFullSize((float)panelWidth, fullHeight);
}

PinComponent* EffectButtonModulated::getPin() const
{
    return dynamic_cast<PinComponent*>(parameter->getModulationPin());
}

void EffectButtonModulated::paint(juce::Graphics& g)
{
    if (!showPin || compact)
        return;
    // One pixel column wide, so the stem stays crisp.
    g.setColour(juce::Colour(stemColour));
    g.fillRect((int)(getWidth() * 0.5), button->getBottom(), 1, stemLength);
}
