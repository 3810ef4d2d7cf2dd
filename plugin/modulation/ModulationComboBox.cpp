/*
 * Binds a small choice box and two labels to one choice parameter. A pick in the box reaches
 * comboBoxChanged, which scales the item index to a 0 to 1 value, writes it to the parameter and
 * signals the manager. Loading runs the other way: readFromXml sets the parameter, then
 * refreshFromParameter selects the matching item. The constructor also registers the control with
 * an owning modulator or effect, and the destructor cuts the links between box, listener and
 * parameter.
 */
#include "modulation/ModulationComboBox.h"

#include "effects/Effect.h"
#include "modulation/ControlStateXml.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"

ModulationComboBox::ModulationComboBox(const juce::String& name, QMParameterComboBox* p,
                                       juce::ComboBox::Listener* owner, ModulationManager* m)
    : manager(m), parameter(p)
{
    setSize(expandedWidth, expandedHeight);
    if (parameter != nullptr)
        parameter->notAutomatable = true;

    const int w = getWidth();
    // With the default sizes this gives 20 - 6 = 14 pixels of width and (int)(20 * 0.2) = 4 of
    // height, so the box below starts at y = 7.
    const juce::Rectangle<int> labelArea(labelInset, labelInset, w - 2 * labelInset,
                                         (int)(w * labelHeightShare));
    for (auto* label : {&nameLabel, &shortLabel})
    {
        label->setFont(juce::Font(labelFontSize));
        label->setJustificationType(juce::Justification::centred);
        label->setColour(juce::Label::textColourId, juce::Colours::black);
        label->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        label->setEditable(false, false, false);
        label->setBounds(labelArea);
    }
    nameLabel.setText(juce::translate(name), juce::dontSendNotification);
    addChildComponent(nameLabel);
    nameLabel.setVisible(nameHasRoom());
    shortLabel.setText(juce::translate(name.substring(0, 1)), juce::dontSendNotification);
    addChildComponent(shortLabel);

    comboBox = std::make_unique<QMRoundSVGComboBox>(name);
    comboBox->setIcon();
    comboBox->iconText = "Q";
    addAndMakeVisible(*comboBox);
    comboBox->setParameter(parameter.get());
    comboBox->lockIndicator->refresh();
    if (owner != nullptr)
        comboBox->addListener(owner);
    comboBox->addListener(this);
    comboBox->setBounds((int)((w - boxWidth) * 0.5), nameLabel.getBottom(), boxWidth, boxHeight);
    comboBox->lockIndicator->setTopLeftPosition(lockIndicatorX, lockIndicatorY);

    // The owner arrives as a plain listener, so its real type is found by cast. A null owner, or
    // one of neither type, fails both casts and registers nowhere.
    if (auto* modulator = dynamic_cast<Modulator*>(owner))
        modulator->addComboBox(this);
    else if (auto* effect = dynamic_cast<Effect*>(owner))
        effect->addComboBox(this);

    setFullSize((float)expandedWidth, (float)expandedHeight);
    setMinimisedSize((float)collapsedWidth, (float)expandedHeight);
}

ModulationComboBox::~ModulationComboBox()
{
    comboBox->removeListener(this);
    // The box outlives the parameter by a moment: it must not read it while it goes.
    comboBox->QMParamControl::setParameter(nullptr);
    // The qualified call above bypasses any override in the box's class, so this pointer is
    // cleared by hand.
    comboBox->choiceParameter = nullptr;
}

void ModulationComboBox::comboBoxChanged(juce::ComboBox* box)
{
    if (box != comboBox.get() || parameter == nullptr)
        return;
    const int index = comboBox->getSelectedItemIndex();
    comboBox->selectedIndex = index;
    comboBox->pendingUserChange = true;
    if (index < 0)
        return;
    // Item 1 with a last index of 4 gives 0.25. A box whose last index is 0 gives 0 instead of
    // dividing by zero.
    const int last = comboBox->lastItemIndex;
    const float v = last > 0 ? (float)index / (float)last : 0.0f;
    parameter->setValueAndNotify(v);
    if (manager != nullptr)
        manager->signalStateChangeToHost();
}

void ModulationComboBox::setMinimised(bool shouldBeMinimised, bool)
{
    if (shouldBeMinimised == minimised)
        return;
    QMMinimizableComponent::setMinimised(shouldBeMinimised, false);
    // Reads the state the base call has just stored, so it must come after it.
    nameLabel.setVisible(!minimised && nameHasRoom());
    comboBox->setVisible(!minimised);
    if (!minimised)
        shortLabel.setVisible(false);
}

// With a height of 4 and a font of 12 the full name stays hidden.
bool ModulationComboBox::nameHasRoom() const
{
    // A strip a few pixels high cannot show a line of the name; the tooltip carries it instead.
    return (float)nameLabel.getHeight() >= nameLabel.getFont().getHeight();
}

void ModulationComboBox::refreshFromParameter()
{
    if (parameter == nullptr)
        return;
    // The change message is delivered later, so comboBoxChanged runs after this method has
    // returned.
    comboBox->setSelectedItemIndex(QMComboBox::itemIndexFor(parameter->getScaledValue()),
                                   juce::sendNotificationAsync);
}

void ModulationComboBox::readFromXml(const juce::XmlElement& element)
{
    if (parameter == nullptr)
        return;
    const auto* child = ControlStateXml::findChild(element, parameter->xmlKey);
    if (child == nullptr)
        return;
    // The sentinel tells a missing attribute from a stored text; without a stored text the current
    // value stays and only the lock is read.
    const auto text = child->getStringAttribute("namedValue", ControlStateXml::absentText);
    if (text != ControlStateXml::absentText)
    {
        parameter->setValueAndNotify(parameter->getValueForItemText(text));
        refreshFromParameter();
    }
    parameter->locked = child->getBoolAttribute("locked", false);
}
