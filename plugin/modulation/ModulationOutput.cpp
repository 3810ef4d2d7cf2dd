/*
 * Scales a modulator's value by a depth and holds the result in a source pin, where cable targets
 * read it. The depth lives in a parameter, which setValue() and setVoiceValue() read; the knob is
 * its on-screen face. User moves go from knob to parameter through sliderValueChanged(), and
 * refreshDepthKnob() brings changes made elsewhere back without notifying. The constructor gives
 * only provisional places, because the output has no parent yet; updateLayout() has to run once it
 * sits in its frame. Saved state carries the depth and the macro index.
 */
#include "modulation/ModulationOutput.h"

#include "gui/controls/AutomatableQMSlider.h"
#include "modulation/ControlStateXml.h"
#include "modulation/MacroAssignment.h"
#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMMixParameters.h"

#include <cmath>
#include <optional>

namespace
{
// Where a knob's pin sits on it: bottom centre.
constexpr float pinRelativeX = 0.5f;
constexpr float pinRelativeY = 1.0f;
} // namespace

ModulationOutput::ModulationOutput(ModulationManager& m, ModulationComponent* ownerFrame, int index)
    : manager(m), sourcePin(m, ownerFrame, false), frame(ownerFrame), macroIndex(index)
{
    // The parameter has to exist before the knob, which is built on a raw pointer to it.
    depthParameter = std::make_unique<QMParameterPercentBipolar>("AMP", defaultDepth, "AMP");
    // The depth gets a pin of its own, so a cable can modulate it; that is why the value methods
    // read getModulatedValue() and not the plain value.
    depthParameter->createModulationPin(&manager, pinRelativeX, pinRelativeY);
    if (auto* pin = dynamic_cast<PinComponent*>(depthParameter->getModulationPin()))
        pin->isControlPin = true;
    depthParameter->notAutomatable = true;
    depthParameter->randomizable = false;

    // No parent exists during construction, so frameHeight() gives 0 and the height is clamped
    // from -16 to 0.
    setSize(initialWidth, juce::jmax(0, frameHeight() - initialHeightInset));

    depthKnob = std::make_unique<AutomatableQMSlider>("scale", depthParameter.get(), &manager);
    depthKnob->setSliderStyle(juce::Slider::LinearVertical);
    depthKnob->setDisplayFlag(true);
    for (auto id : {juce::Slider::textBoxTextColourId, juce::Slider::textBoxBackgroundColourId,
                    juce::Slider::textBoxHighlightColourId, juce::Slider::textBoxOutlineColourId})
        depthKnob->setColour(id, juce::Colours::transparentBlack);
    depthKnob->setTextBoxIsEditable(false);
    // An interval of 0 makes the knob continuous. The range comes before the value because a
    // slider clips what it is given to its current range.
    depthKnob->setRange(0.0, 1.0, 0.0);
    // The parameter starts at this depth already: a new output has nothing to tell the host, and a
    // notification delivered later on the plug-in's message thread could reach a host still creating it.
    depthKnob->setValue(defaultDepth, juce::dontSendNotification);
    // Only a double click or an alt-click resets the depth, never a plain click.
    depthKnob->setDoubleClickReturnValue(true, defaultDepth, juce::ModifierKeys::altModifier);

    const int width = getWidth();
    sourcePin.setTopLeftPosition((int)(width * 0.5 - sourcePin.getWidth() * 0.5),
                                 (int)(-sourcePin.getHeight() * 0.5));
    // With the initial width of 30 and a knob 8 wide, x is 15 - 4 = 11.
    depthKnob->setBounds((int)(width * 0.5 - knobWidth / 2), sourcePin.getBottom() + initialKnobGap,
                         knobWidth, initialKnobHeight);
    // Attached after the starting value is set, so construction never runs sliderValueChanged().
    depthKnob->addListener(this);

    label.setFont(juce::Font(labelFontHeight, juce::Font::bold));
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setEditable(false);
    label.setBounds(initialLabelInset, (int)(getHeight() - initialLabelRise), width - 2 * initialLabelInset,
                    initialLabelHeight);
    addAndMakeVisible(label);

    addAndMakeVisible(*depthKnob);
    addAndMakeVisible(sourcePin);
    // The output sees its children's mouse events; the source pin's own handlers start cable drags.
    addMouseListener(this, true);
}

ModulationOutput::~ModulationOutput()
{
    removeMouseListener(this);
    depthKnob->removeListener(this);
}

int ModulationOutput::frameHeight() const
{
    // Without a parent the height counts as 0; callers subtract an inset and must clamp the
    // result.
    auto* parent = getParentComponent();
    return parent != nullptr ? parent->getHeight() : 0;
}

QMParameter* ModulationOutput::assignedMacro() const
{
    return assignedMacroParameter(manager, depthKnob.get());
}

float ModulationOutput::setValue(float x) noexcept
{
    // A modulated depth of 0.5 and an x of 0.8 leave 0.4 in the pin and return the same 0.4.
    const float v = depthParameter->getModulatedValue() * x;
    sourcePin.setValue(v);
    return v;
}

float ModulationOutput::setVoiceValue(float x, int voice) noexcept
{
    const float v = depthParameter->getModulatedValue() * x;
    sourcePin.setVoiceValue(v, voice);
    return v;
}

void ModulationOutput::sliderValueChanged(juce::Slider* slider)
{
    manager.signalStateChangeToHost();
    depthParameter->setValueAndAutomation((float)slider->getValue());
}

void ModulationOutput::sliderDragStarted(juce::Slider*)
{
    // Brackets a knob drag as one gesture on the assigned macro; with no macro assigned, nothing
    // is reported.
    if (auto* macro = assignedMacro())
        macro->beginChangeGesture();
}

void ModulationOutput::sliderDragEnded(juce::Slider*)
{
    if (auto* macro = assignedMacro())
        macro->endChangeGesture();
}

void ModulationOutput::updateLayout(bool isCollapsed)
{
    collapsed = isCollapsed;
    // Only the width is fixed. A frame 200 high gives an output 24 wide and 154 high, and the
    // collapsed flag does not alter these figures.
    setBounds(getX(), getY(), columnWidth, juce::jmax(0, frameHeight() - frameHeightInset));
    sourcePin.setTopLeftPosition((int)(getWidth() * 0.5 - sourcePin.getWidth() * 0.5), 0);
    // Knob and label are placed from the bottom of the item above, so the pin must be positioned
    // first. The knob starts 2 pixels inside the pin's lower edge.
    depthKnob->setBounds((int)(getWidth() * 0.5 - knobWidth / 2), sourcePin.getBottom() - knobOverlap,
                         knobWidth, knobHeight);
    label.setBounds(0, depthKnob->getBottom() + labelGap, getWidth(), labelHeight);
}

void ModulationOutput::applyColours(const QMColourScheme& scheme)
{
    label.setColour(juce::Label::textColourId, scheme.textColour());
    label.setColour(juce::Label::textWhenEditingColourId, scheme.textColour());

    // The frame's own colours, else its look's; without a frame yet, the knob's look.
    const juce::Component& source = getParentComponent() != nullptr ? *getParentComponent() : *depthKnob;
    for (auto id : {juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId,
                    juce::Slider::backgroundColourId})
        depthKnob->setColour(id, source.findColour(id));
    sourcePin.setColour(juce::Slider::rotarySliderOutlineColourId,
                        source.findColour(juce::Slider::rotarySliderOutlineColourId));
}

void ModulationOutput::writeToXml(juce::XmlElement& element) const
{
    element.setAttribute("scale", depthKnob->getValue());
    // A negative index means none and is left out; readFromXml() turns the missing attribute back
    // into -1.
    if (macroIndex >= 0)
        element.setAttribute("macroIndex", macroIndex);
    if (const int macro = manager.getMacroAssignment(depthKnob.get()); macro >= 0)
        element.setAttribute("automationIndex", macro);
}

void ModulationOutput::readFromXml(const juce::XmlElement& element)
{
    // A missing or unreadable depth keeps the current one; anything else is held to 0..1.
    if (const auto scale = ControlStateXml::readNormalisedValue(element, "scale"))
    {
        // The parameter is set first, so the depth holds at once. The knob's asynchronous
        // notification reaches sliderValueChanged() later and writes the same depth again.
        depthParameter->setValueAndNotify(*scale);
        depthKnob->setValue(*scale, juce::sendNotificationAsync);
    }
    // Non-numeric text reads as 0, as the integer reader gives it.
    macroIndex = element.hasAttribute("macroIndex") ? element.getIntAttribute("macroIndex") : -1;
}

void ModulationOutput::setLabelText(const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
}

void ModulationOutput::setHelpText(const juce::String& text)
{
    label.setTooltip(text);
}

void ModulationOutput::refreshDepthKnob()
{
    // While the mouse holds the knob, the user's position wins over the parameter.
    if (depthKnob->isMouseButtonDown())
        return;
    const double v = depthParameter->getValue();
    // With the knob at 0.5, a parameter at 0.505 changes nothing and one at 0.52 moves it. Staying
    // silent keeps the refresh from looping back through sliderValueChanged(), which would signal
    // a state change to the host.
    if (std::abs(depthKnob->getValue() - v) > refreshThreshold)
        depthKnob->setValue(v, juce::dontSendNotification);
}
