/*
 * Ties a JUCE button to its own boolean parameter and lays both out for an open or collapsed
 * panel. The constructor makes the parameter before the button that is bound to it, then registers
 * with an owner that is a Modulator or an Effect. A click carries the button's toggle state to the
 * parameter and then tells the manager, while reading XML sets the parameter directly. Collapsing
 * hides the button and shows its companion pin with a letter, if it has a pin.
 */
#include "modulation/ModulationButton.h"

#include "effects/Effect.h"
#include "gui/controls/AutomatableQMButton.h"
#include "gui/controls/AutomatableQMSVGButton.h"
#include "modulation/ControlStateXml.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/MacroAssignment.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"

ModulationButton::ModulationButton(const juce::String& name, const juce::String& textKind, float defaultValue,
                                   int width, int buttonHeight, juce::Button::Listener* owner,
                                   ModulationManager* m, const juce::String& xmlName, bool svg)
    : svgStyle(svg), manager(m)
{
    width = juce::jmax(0, width);
    buttonHeight = juce::jmax(0, buttonHeight);
    // Truncated to whole pixels: a width of 20 gives 33.4, so the height is 33.
    setSize(width, (int)(width * heightFactor));

    const auto key = xmlName == "xml" ? name : xmlName;
    parameter = std::make_unique<QMParameterBoolean>(name, defaultValue, textKind, key);

    letterLabel.setText(juce::translate(name.substring(0, 1)), juce::dontSendNotification);
    letterLabel.setFont(juce::Font(letterFontSize));
    letterLabel.setJustificationType(juce::Justification::centred);
    letterLabel.setColour(juce::Label::textColourId, juce::Colours::black);
    letterLabel.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    letterLabel.setEditable(false, false, false);
    letterLabel.setBounds(letterInset, letterInset, width - 2 * letterInset,
                          (int)(width * letterHeightShare));
    // Added hidden; setMinimised shows it once the panel collapses and there is a pin.
    addChildComponent(letterLabel);

    if (svgStyle)
        button = std::make_unique<AutomatableQMSVGButton>(name, parameter.get(), manager);
    else
        button = std::make_unique<AutomatableQMButton>(name, parameter.get(), manager);
    addAndMakeVisible(*button);
    if (owner != nullptr)
        button->addListener(owner);
    button->addListener(this);

    // A button as high as the component is wide fills the width; any other is narrowed and
    // centred. Width 44 with height 20 gives w = 30 and x = 7.
    const int w = buttonHeight == width ? width : (int)(width * narrowButtonShare);
    button->setBounds((int)((width - w) * 0.5), 0, w, buttonHeight);

    // The owner receives the pointer while this base constructor still runs, so no derived
    // constructor body has run yet.
    if (auto* modulator = dynamic_cast<Modulator*>(owner))
        modulator->addButton(this);
    else if (auto* effect = dynamic_cast<Effect*>(owner))
        effect->addButton(this);

    setFullSize((float)getWidth(), (float)getHeight());
    setMinimisedSize((float)collapsedWidth, (float)getHeight());

    // Without notification, so that setting the initial state does not run buttonClicked.
    button->setToggleState(parameter->getValue() != 0.0f, juce::dontSendNotification);
}

ModulationButton::~ModulationButton()
{
    button->removeListener(this);
}

QMParamControl& ModulationButton::getBinding() const
{
    // The static casts rely on svgStyle still having the value with which the constructor chose
    // the button's class.
    if (svgStyle)
        return *static_cast<AutomatableQMSVGButton*>(button.get());
    return *static_cast<AutomatableQMButton*>(button.get());
}

PinComponent* ModulationButton::getCompanionPin() const
{
    if (svgStyle)
        return static_cast<AutomatableQMSVGButton*>(button.get())->companion;
    return static_cast<AutomatableQMButton*>(button.get())->getCompanion();
}

void ModulationButton::refreshLockIndicator()
{
    getBinding().lockIndicator->refresh();
}

void ModulationButton::buttonClicked(juce::Button* b)
{
    if (b != button.get())
        return;
    // A click assigned to a host macro is one change gesture of it (none under AAX).
    auto* macro = manager != nullptr && !manager->getProcessor().isAAX
                      ? assignedMacroParameter(*manager, &getBinding())
                      : nullptr;
    if (macro != nullptr)
        macro->beginChangeGesture();
    parameter->setValueAndAutomation(button->getToggleState() ? 1.0f : 0.0f);
    if (macro != nullptr)
        macro->endChangeGesture();
    if (manager != nullptr)
        manager->signalStateChangeToHost();
}

void ModulationButton::setMinimised(bool shouldBeMinimised, bool force)
{
    // Forcing repeats the layout in an unchanged state, as is needed when compact or the pin has
    // changed.
    if (shouldBeMinimised == minimised && !force)
        return;
    minimised = shouldBeMinimised;

    auto* pin = getCompanionPin();
    const auto* modulated = dynamic_cast<const EffectButtonModulated*>(this);
    const bool compactHere = modulated != nullptr && modulated->compact;

    setSize(getWidth(), compactHere ? compactHeight : (int)fullHeight);
    // A compact button stays hidden when the panel opens again too.
    if (compactHere || minimised)
        button->setVisible(false);

    if (minimised)
    {
        if (pin != nullptr)
        {
            pin->setBounds(0, button->getY() + (int)pin->getRelativeY(), pin->getWidth(), pin->getHeight());
            addAndMakeVisible(pin);
            // The letter ends where the pin begins: for a pin at y = 10 it covers 2 to 10.
            letterLabel.setBounds(pinLetterX, pin->getY() - pinLetterAbove, pinLetterWidth, pinLetterHeight);
            letterLabel.setVisible(true);
        }
        return;
    }
    letterLabel.setVisible(false);
    if (!compactHere)
        button->setVisible(true);
}

void ModulationButton::readFromXml(const juce::XmlElement& element)
{
    // Without an entry for this key, both the value and the lock keep their state.
    const auto* child = ControlStateXml::findChild(element, parameter->xmlKey);
    if (child == nullptr)
        return;
    if (const auto v = ControlStateXml::readNormalisedValue(*child, "value"))
        parameter->setValueAndNotify(*v);
    // Read even if the value is absent; a missing attribute unlocks the parameter.
    parameter->locked = child->getBoolAttribute("locked", false);
}

void ModulationButton::applyColours(const QMColourScheme& scheme)
{
    letterLabel.setColour(juce::Label::textColourId, scheme.text);
    letterLabel.setColour(juce::Label::textWhenEditingColourId, scheme.text);
}

void ModulationButton::setHelpText(const juce::String& text)
{
    button->setTooltip(text);
}
