/*
 * Builds and runs one panel knob: two labels, a slider and an editable value text, all showing one
 * QMParameter. Each constructor settles who owns the parameter, then calls build(), which creates
 * the parts, wires the listeners and hands the control to its Modulator or Effect. Knob moves
 * arrive in sliderValueChanged() and typed text in labelTextChanged(); both write to the parameter
 * and then redraw the text from it. The way back, from parameter to knob, is showParameterValue(),
 * which notifies nobody and records syncedValue. setParameter() can swap the parameter later, and
 * setMinimised() lays the same parts out again.
 */
#include "modulation/ModulationSlider.h"

#include "gui/controls/QMFittedFont.h"
#include "effects/Effect.h"
#include "modulation/ControlStateXml.h"
#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterIntRange.h"
#include "processor/parameters/QMParameterModulationFrequency.h"
#include "processor/parameters/QMPitchParameters.h"
#include "processor/parameters/TempoRecordLookup.h"

namespace
{
// The parameter kind a panel knob of this name gets.
std::unique_ptr<QMParameter> makeParameter(const juce::String& name, const juce::String& unitLabel,
                                           QMParameter::MapFunction from, QMParameter::MapFunction to,
                                           float defaultValue, const juce::String& xmlName,
                                           juce::Slider::Listener* owner, ModulationManager* manager)
{
    // Only the step ranges and the generic parameter at the end use this key; the other kinds
    // ignore xmlName.
    const auto key = xmlName == "xml" ? name : xmlName;
    if (name == "FREQ" || name == "DUR")
    {
        // The cast gives null for an effect panel or a null owner, and the parameter then starts
        // unsynced.
        auto* modulator = dynamic_cast<Modulator*>(owner);
        const bool synced = modulator != nullptr && modulator->isTempoSynced();
        auto* tempo = findTempoRecord(manager != nullptr ? &manager->getProcessor() : nullptr);
        // FREQ drops the caller's default for its own, while DUR keeps the caller's.
        const float start = name == "FREQ" ? ModulationSlider::frequencyDefault : defaultValue;
        return std::make_unique<QMParameterModulationFrequency>(name, start, from, to, unitLabel, name,
                                                                synced, tempo);
    }
    if (name == "AMP")
        return std::make_unique<QMParameterPercentBipolar>("AMP", ModulationSlider::amplitudeDefault, "AMP");
    if (name == "PHASE")
        return std::make_unique<QMParameterPercent>("PHASE", 0.0f, "PHASE");
    if (name == "LENGTH" || name == "START")
        return std::make_unique<QMParameterIntRange>(name, 1, ModulationSlider::stepRangeMaximum,
                                                     ModulationSlider::stepRangeMaximum, key);
    if (name == "SHIFT")
        return std::make_unique<QMPitchShiftParam>("Pitch Shift", "PShift", 1);
    // Any other name gets the generic kind, built from the caller's default, mapping functions,
    // unit and key.
    return std::make_unique<QMParameter>(name, defaultValue, from, to, unitLabel, key);
}
} // namespace

ModulationSlider::ModulationSlider(const juce::String& name, const juce::String& unitLabel,
                                   QMParameter::MapFunction fromNormalised,
                                   QMParameter::MapFunction toNormalised, float defaultValue,
                                   juce::Slider::Listener* owner, ModulationManager* m,
                                   const juce::String& xmlName)
    : manager(m)
{
    ownedParameter =
        makeParameter(name, unitLabel, fromNormalised, toNormalised, defaultValue, xmlName, owner, manager);
    // The other methods read this raw pointer; ownedParameter only decides the lifetime. It must
    // be set before build(), which makes the pin and the knob from it.
    parameter = ownedParameter.get();
    build(name, owner, false);
}

ModulationSlider::ModulationSlider(const juce::String& name, QMParameter* p, juce::Slider::Listener* owner,
                                   ModulationManager* m, bool hostParameter)
    : manager(m)
{
    if (hostParameter)
        parameter = p;
    else
    {
        // Ownership passes here, so p must come from new and have no other owner, or it would be
        // deleted twice.
        ownedParameter.reset(p);
        parameter = p;
    }
    build(name, owner, hostParameter);
}

// The body runs before the members are destroyed, so both parts still exist while this listener is
// taken off them.
ModulationSlider::~ModulationSlider()
{
    if (knob != nullptr)
        knob->removeListener(this);
    valueLabel.removeListener(this);
}

void ModulationSlider::styleLabel(juce::Label& label, const juce::String& text, bool bold)
{
    label.setText(text, juce::dontSendNotification);
    label.setFont(bold ? juce::Font(nameFontSize, juce::Font::bold) : juce::Font(nameFontSize));
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    // Editing is switched off for every label styled here, so a caller that wants it must call
    // setEditable() afterwards, as build() does for the value text.
    label.setEditable(false, false, false);
}

// The order matters: the size comes first because the bounds derive from it, the pin precedes the
// knob that takes it as companion, and the panel is told only once the parts exist.
void ModulationSlider::build(const juce::String& name, juce::Slider::Listener* owner, bool hostParameter)
{
    setSize(expandedWidth, expandedHeight);
    const int w = getWidth();

    if (parameter != nullptr && !hostParameter)
    {
        parameter->createModulationPin(manager, 0.5f, 1.0f);
        // The saved state relies on this flag: a cable to a control pin that is no effect
        // parameter is stored with its modulator's frame index, and a modulator snapshot leaves
        // such cables out.
        if (auto* pin = getPin())
            pin->isControlPin = true;
        parameter->notAutomatable = true;
    }

    styleLabel(nameLabel, juce::translate(name), true);
    // At width 64 the label is 58 wide and (int)(64 * 0.2) = 12 high, so it ends at y 18 and the
    // knob spans 21 to 71.
    nameLabel.setBounds(labelInset, labelTop, w - 2 * labelInset, (int)(w * labelHeightShare));
    addAndMakeVisible(nameLabel);

    styleLabel(shortLabel, juce::translate(name.substring(0, 1)), true);
    shortLabel.setBounds(labelInset, labelTop, w - 2 * labelInset, shortLabelHeight);
    // Added hidden; setMinimised() shows it when the control collapses.
    addChildComponent(shortLabel);

    knob = std::make_unique<AutomatableQMSlider>(name, parameter, manager);
    knob->setRange(0.0, 1.0, 0.0);
    knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    knob->setColour(juce::Slider::thumbColourId, juce::Colour(thumbColour));
    knob->setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(rotaryFillColour));
    if (auto* pin = getPin())
        knob->addCompanion(pin);
    if (owner != nullptr)
        knob->addListener(owner);
    knob->addListener(this);
    knob->setBounds(knobX, nameLabel.getBottom() + knobGap, knobSize, knobSize);
    addAndMakeVisible(*knob);

    valueLabel.setName(name);
    styleLabel(valueLabel, name, false);
    // A double click opens the editor, a single click does not, and losing focus keeps the typed
    // text.
    valueLabel.setEditable(false, true, false);
    // The value ends with the control: below its bottom the descenders of "Log." or "g" would be cut off.
    const int valueY = knob->getBottom() - valueLabelOverlap;
    // With the knob's bottom at 71 the text starts at 68. It asks for 12 + 6 = 18 pixels of height
    // but gets the 83 - 68 = 15 that are left.
    valueLabel.setBounds(
        valueLabelX, valueY, w - 2 * labelInset,
        juce::jmin((int)(w * labelHeightShare) + valueLabelExtraHeight, getHeight() - valueY));
    addAndMakeVisible(valueLabel);
    valueLabel.addListener(this);
    valueLabel.QMParamControl::setParameter(parameter);
    valueLabel.lockIndicator->refresh();
    showValueText();

    registerWithOwner(owner);

    // A double click, or a single click with Alt held, returns the knob to the parameter's
    // default.
    if (parameter != nullptr)
        knob->setDoubleClickReturnValue(true, parameter->getDefaultValue(), juce::ModifierKeys::altModifier);

    setFullSize((float)getWidth(), (float)getHeight());
    setMinimisedSize((float)collapsedWidth, (float)expandedHeight);

    if (parameter != nullptr)
        showParameterValue();

    if (hostParameter)
    {
        nameLabel.setEditable(true, true, false);
        sharedParameter = true;
        // setMinimised() shows the bar and the short label only for a knob with a companion pin or
        // with this flag, and a host parameter is given no pin here.
        showCollapsedLabel = true;
        directHostParameter = true;
    }
}

// An owner that is neither type, or null, is skipped without error; a non-null one still hears the
// knob as its listener.
void ModulationSlider::registerWithOwner(juce::Slider::Listener* owner)
{
    if (auto* modulator = dynamic_cast<Modulator*>(owner))
        modulator->addSlider(this);
    else if (auto* effect = dynamic_cast<Effect*>(owner))
        effect->addSlider(this);
}

PinComponent* ModulationSlider::getPin() const
{
    return parameter != nullptr ? dynamic_cast<PinComponent*>(parameter->getModulationPin()) : nullptr;
}

void ModulationSlider::showValueText()
{
    if (parameter == nullptr)
        return;
    const auto text = parameter->getCurrentValueText(QMParameterLabel::valueTextLength);
    if (text == valueLabel.getText())
        return;
    // Sent silently, because a notification would reach labelTextChanged() and write the shortened
    // text back into the parameter as a new value.
    valueLabel.setText(text, juce::dontSendNotification);
    // A long value ("100% Log.", "1/16th D") takes a smaller font rather than losing its end.
    QMFittedFont::fitLabel(valueLabel, juce::Font(nameFontSize));
}

void ModulationSlider::sliderValueChanged(juce::Slider* slider)
{
    if (slider != knob.get() || parameter == nullptr)
        return;
    const auto v = (float)knob->getValue();
    if (directHostParameter)
    {
        // Exact comparison works because syncedValue was read back from this knob. If
        // showParameterValue() has just moved the knob to 0.7, a change message still pending from
        // an earlier drag finds 0.7 on both sides and only refreshes the text.
        if (knob->getValue() == syncedValue)
        {
            showValueText();
            return;
        }
        syncedValue = knob->getValue();
        parameter->setValue(v);
        if (parameter->isAutomatable())
            parameter->sendValueChangedMessageToListeners(v);
    }
    else
    {
        // Panel parameters have no such check: each message is written, even when the value is
        // unchanged.
        parameter->setValueAndAutomation(v);
        if (manager != nullptr)
            manager->signalStateChangeToHost();
    }
    showValueText();
}

void ModulationSlider::labelTextChanged(juce::Label* label)
{
    if (label != &valueLabel || parameter == nullptr)
        return;
    // A text that does not start with a number leaves the value alone; the label shows it again.
    if (QMParameterLabel::isNumberText(label->getText()))
        parameter->setValueFromText(label->getText());
    refreshValueText();
}

void ModulationSlider::refreshValueText()
{
    // A refresh from outside must not replace the text while the user is typing.
    if (!valueLabel.isBeingEdited())
        showValueText();
}

void ModulationSlider::setHelpText(const juce::String& text)
{
    knob->setTooltip(text);
    nameLabel.setTooltip(text);
    shortLabel.setTooltip(text);
    valueLabel.setTooltip(text);
}

void ModulationSlider::setMinimised(bool shouldBeMinimised, bool force)
{
    // Changing compact does not lay anything out by itself, so a caller that sets it without
    // changing the minimised state must pass force.
    if (shouldBeMinimised == minimised && !force)
        return;
    minimised = shouldBeMinimised;
    const float w = minimised ? minimisedWidth : fullWidth;
    // With the sizes build() stores, the control is 64 x 83 expanded and 24 x 83 minimised;
    // compact keeps the width and makes the height 20.
    const float h = compact ? (float)compactHeight : (minimised ? minimisedHeight : fullHeight);
    setSize((int)w, (int)h);
    const int width = getWidth(), height = getHeight();

    if (minimised)
    {
        nameLabel.setVisible(false);
        valueLabel.setVisible(false);
        bool showKnob = false;
        if (knob->getCompanion() != nullptr || showCollapsedLabel)
        {
            const int y = height - (compact ? compactLabelOffset : collapsedLabelOffset);
            shortLabel.setBounds(0, y, width, shortLabelHeight);
            shortLabel.setVisible(true);
            showKnob = true;
        }
        if (compact)
            showKnob = false;
        else
        {
            // The short label must be placed first, as the bar ends at its top. At 24 x 83 the
            // label sits at y 68, so the bar starts at x 12 - 4 = 8 and is 68 - 6 = 62 high.
            knob->setBounds((int)(width * 0.5 - barWidth * 0.5), labelTop, barWidth,
                            shortLabel.getY() - labelTop);
            knob->setSliderStyle(juce::Slider::LinearBarVertical);
            for (auto id : {juce::Slider::textBoxTextColourId, juce::Slider::textBoxBackgroundColourId,
                            juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId})
                knob->setColour(id, juce::Colours::transparentBlack);
            knob->setTextBoxIsEditable(false);
            // applyColours() touches only the labels. The bar takes its scheme colours here, so a
            // scheme change needs a forced call while minimised.
            if (manager != nullptr && manager->colourScheme != nullptr)
            {
                const auto& s = *manager->colourScheme;
                knob->setColour(juce::Slider::rotarySliderFillColourId, s.accent);
                knob->setColour(juce::Slider::rotarySliderOutlineColourId, s.neutralDark);
                knob->setColour(juce::Slider::backgroundColourId,
                                juce::Colour(s.controlBackground.getRed() > lightBackgroundRed
                                                 ? lightBarBackground
                                                 : darkBarBackground));
            }
        }
        knob->setVisible(showKnob);
        return;
    }

    nameLabel.setVisible(true);
    shortLabel.setVisible(false);
    if (compact)
    {
        knob->setVisible(false);
        nameLabel.setBounds(labelInset, height - compactLabelOffset, width - 2 * labelInset,
                            shortLabelHeight);
    }
    else
    {
        knob->setSliderStyle(juce::Slider::RotaryVerticalDrag);
        nameLabel.setBounds(labelInset, labelTop, width - 2 * labelInset, (int)(width * labelHeightShare));
        // At width 64 this gives 64 - 14 = 50, the same square build() set, and so undoes the
        // bar's bounds.
        knob->setBounds(knobX, nameLabel.getBottom() + knobGap, width - 2 * knobX, width - 2 * knobX);
        knob->setVisible(true);
    }
    valueLabel.setVisible(true);
}

void ModulationSlider::setParameter(QMParameter* p)
{
    // The knob lets go of the old pin before an owned parameter takes it away.
    knob->companion = nullptr;
    // p must not be the parameter owned here, since it would be freed before its first use below.
    ownedParameter.reset();
    parameter = p;
    sharedParameter = true;

    if (auto* pin = getPin())
    {
        knob->addCompanion(pin);
        if (manager != nullptr)
            manager->addPinIfAbsent(pin);
        pin->setVisible(true);
    }
    // Done for a null p as well, so that neither part keeps pointing at the previous parameter.
    valueLabel.QMParamControl::setParameter(p);
    valueLabel.lockIndicator->refresh();
    knob->QMParamControl::setParameter(p);
    knob->lockIndicator->refresh();
    if (p == nullptr)
        return;
    showValueText();
    knob->setDoubleClickReturnValue(true, p->getDefaultValue(), juce::ModifierKeys::altModifier);
    showParameterValue();
    p->attachedControl = knob.get();
}

void ModulationSlider::showParameterValue()
{
    if (parameter == nullptr)
        return;
    knob->setValue(parameter->getValue(), juce::dontSendNotification);
    // Read back from the knob, not from the parameter, so that it equals what sliderValueChanged()
    // will later compare even if the slider adjusted the value.
    syncedValue = knob->getValue();
}

// Without a child for the parameter's key nothing changes, the lock included. A child without a
// readable value still sets the lock.
void ModulationSlider::readFromXml(const juce::XmlElement& element)
{
    if (parameter == nullptr)
        return;
    const auto* child = ControlStateXml::findChild(element, parameter->xmlKey);
    if (child == nullptr)
        return;
    if (const auto v = ControlStateXml::readNormalisedValue(*child, "value"))
    {
        // A row rebuilt from the processor's state follows a host parameter, which the processor restored
        // first and the host may have moved since; setting the saved value again would undo the host.
        if (directHostParameter && manager != nullptr && manager->freeze.load(std::memory_order_acquire))
            showParameterValue();
        else
        {
            // The knob's message comes later, so the parameter is also set directly and holds the
            // saved value at once. syncedValue stays as it was, so for a host parameter that
            // message counts as an edit unless the value matches it.
            knob->setValue(*v, juce::sendNotificationAsync);
            parameter->setValue(*v);
        }
    }
    parameter->locked = child->getBoolAttribute("locked", false);
}

void ModulationSlider::applyColours(const QMColourScheme& scheme)
{
    for (auto* label : {&nameLabel, &shortLabel})
        label->setColour(juce::Label::textColourId, scheme.text);
    // The cast gives both list entries one pointer type, which the braced list needs.
    for (juce::Label* label : {&nameLabel, static_cast<juce::Label*>(&valueLabel)})
    {
        label->setColour(juce::Label::textWhenEditingColourId, scheme.text);
        label->setColour(juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
        label->setColour(juce::TextEditor::highlightedTextColourId, scheme.text);
        label->setColour(juce::Label::backgroundWhenEditingColourId, scheme.labelEditBackground);
        label->setColour(juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    }
    valueLabel.setColour(juce::Label::textColourId, scheme.text);
}
