/*
 * Turns a pin's signal into retriggers and releases of a Modulator and shows them as a flash of a
 * button. checkTrigger and checkVoiceTrigger compare the pin's value with the one from their
 * previous call and act when it crosses the threshold. They don't touch the button but set
 * flashPending, which a polling timer picks up. A click takes the opposite way: it is posted to
 * the manager as a request, and fireFromClick then retriggers on the audio thread.
 */
#include "modulation/Trigger.h"

#include "modulation/ModulationManager.h"
#include "modulation/Modulator.h"

namespace
{
// Lets the constructor's initialiser list fetch the manager the pin needs, before the
// constructor's body runs. The modulator must not be null.
ModulationManager& managerOf(Modulator* modulator)
{
    jassert(modulator != nullptr);
    return modulator->getManager();
}
} // namespace

Trigger::Trigger(Modulator* m, const juce::String& pinXmlName, bool pinOnlyForm)
    : modulator(m), pin(managerOf(m), false, true), pinOnly(pinOnlyForm)
{
    label.setText(TRANS("T"), juce::dontSendNotification);
    label.setFont(juce::Font(labelFontHeight, juce::Font::bold));
    label.setJustificationType(juce::Justification::centred);
    label.setColour(juce::Label::textColourId, colour);
    label.setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setEditable(false, false, false);
    addAndMakeVisible(label);

    // The toggle state serves as the flash lamp, set by light and cleared by the timer, so a click
    // must not flip it.
    button.setClickingTogglesState(false);
    button.addListener(this);
    button.setColour(juce::Label::textColourId, juce::Colour(frameColour));
    if (!pinOnly)
        addAndMakeVisible(button);

    pin.setParameterXmlName(pinXmlName);
    addAndMakeVisible(pin);

    modulator->addTrigger(this, &pin);

    // The class's own one-argument setColour hides the base class's version, so the call has to be
    // qualified.
    juce::Component::setColour(lineColourId, juce::Colour(frameColour));
    setSize(pinOnly ? pinOnlyWidth : fullWidth, triggerHeight);
}

// Polls for flashes while the trigger is on screen. A flag set while it is hidden stays set and
// flashes at the first poll after it shows again.
void Trigger::parentHierarchyChanged()
{
    if (isShowing())
        startTimer(flashPollTimer, flashPollMs);
    else
        stopTimer(flashPollTimer);
}

void Trigger::visibilityChanged()
{
    parentHierarchyChanged();
}

Trigger::~Trigger()
{
    stopTimer(flashPollTimer);
    stopTimer(flashTimer);
    button.removeListener(this);
}

// Acts on crossings, not on levels. If the threshold were 0.5, inputs of 0, 0.7, 0.9 and 0.2 would
// retrigger at 0.7, do nothing at 0.9 and release at 0.2.
void Trigger::checkTrigger() noexcept
{
    const float x = pin.getValue();
    if (x >= threshold && previousMonoInput < threshold)
    {
        modulator->retrigger(this);
        flashPending.store(true, std::memory_order_relaxed);
    }
    else if (x <= threshold && previousMonoInput > threshold)
        modulator->release();
    previousMonoInput = x;
}

void Trigger::checkVoiceTrigger(int voice) noexcept
{
    // An out-of-range voice is clamped to the first or last one, which keeps the array index
    // valid.
    const int v = juce::jlimit(0, PinComponent::numVoices - 1, voice);
    auto& previous = previousVoiceInputs[static_cast<size_t>(v)];
    const float x = pin.getValueForVoice(v);
    if (x >= threshold && previous < threshold)
    {
        modulator->retriggerVoice(this, v);
        flashPending.store(true, std::memory_order_relaxed);
    }
    else if (x <= threshold && previous > threshold)
        modulator->releaseVoice(this, v);
    previous = x;
}

void Trigger::fireFromClick(void* target, std::int32_t) noexcept
{
    auto* trigger = static_cast<Trigger*>(target);
    trigger->modulator->retrigger(trigger);
    // A click belongs to no single voice, so every voice is retriggered as well as the mono path.
    for (int v = 0; v < PinComponent::numVoices; ++v)
        trigger->modulator->retriggerVoice(trigger, v);
}

void Trigger::buttonClicked(juce::Button* b)
{
    if (b != &button)
        return;
    // The modulator's phases belong to the audio thread: the retriggers run there at the next tick.
    if (modulator->getManager().postRequest(QMRequest{&Trigger::fireFromClick, this, 0}, modulator))
        light();
}

void Trigger::light()
{
    button.setToggleState(true, juce::dontSendNotification);
    // Starting a running timer restarts it, so a click during a flash prolongs it.
    startTimer(flashTimer, flashMs);
}

// The exchange clears the flag even while the button is lit, so a trigger during a flash is
// dropped, not shown later. Several triggers between two polls give one flash.
void Trigger::timerCallback(int timerID)
{
    if (timerID == flashPollTimer)
    {
        // A trigger while the button is lit does not extend the flash.
        if (flashPending.exchange(false, std::memory_order_relaxed) && !isTimerRunning(flashTimer))
            light();
        return;
    }
    if (timerID == flashTimer)
    {
        button.setToggleState(false, juce::dontSendNotification);
        button.repaint();
        // The timer would repeat; stopping it ends the flash and lets the next poll light the
        // button again.
        stopTimer(flashTimer);
    }
}

void Trigger::paintOverChildren(juce::Graphics& g)
{
    if (pinOnly)
        return;
    // A one-pixel column on whole pixels, so the line stays crisp.
    const int x = static_cast<int>(getWidth() * 0.5);
    const int top = button.getBottom();
    g.setColour(findColour(lineColourId));
    // Drawn over the children so that the line's end stays visible on top of the pin. The length
    // is zero if the button reaches below that end.
    g.fillRect(x, top, 1, juce::jmax(0, pin.getY() + lineEndBelowPinTop - top));
}

void Trigger::resized()
{
    const int width = getWidth();
    if (pinOnly)
        label.setBounds(0, pinOnlyLabelY, width, labelHeight);
    else
    {
        label.setBounds(0, 0, width, labelHeight);
        const int side = juce::jmax(0, width - 2 * buttonInset);
        button.setBounds(buttonInset, label.getBottom() + buttonGap, side, side);
    }
    // Centred across the width but measured from the bottom edge, so the pin's height doesn't
    // depend on the label or button.
    pin.setTopLeftPosition(static_cast<int>(width * 0.5 - pin.getWidth() * 0.5), getHeight() - pinFromBottom);
}

void Trigger::setColour(juce::Colour c)
{
    colour = c;
    label.setColour(juce::Label::textColourId, colour);
    label.setColour(juce::TextEditor::textColourId, colour);
    // The button keeps the frame colour; the given colour is for the label.
    button.setColour(juce::Label::textColourId, juce::Colour(frameColour));
    repaint();
}

void Trigger::setLabelText(const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
}
