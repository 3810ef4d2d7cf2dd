/*
 * Implements both ends of a modulation cable. The message thread edits a target pin's source list
 * and publishes it, and the audio thread sums the latest published list, muted or not, and reports
 * value changes through ValueChangeMark. Mouse gestures are passed to the manager, which runs the
 * cable drag, and painting shows whether the pin is mono.
 */
#include "modulation/PinComponent.h"

#include "modulation/ModulationManager.h"
#include "processor/QMColourScheme.h"
#include "processor/parameters/ValueChangeMark.h"

#include <cmath>

PinComponent::PinComponent(ModulationManager& m, bool subPin, bool modulatorInput)
    : isModulatorInput(modulatorInput), manager(m), isSubPin(subPin)
{
    setSize(pinSize, pinSize);
    if (!isSubPin)
        registerWithManager();
}

PinComponent::PinComponent(ModulationManager& m, ModulationComponent* frame, bool subPin)
    : isTarget(false), ownerFrame(frame), manager(m), isSubPin(subPin)
{
    setSize(pinSize, pinSize);
    if (!isSubPin)
        registerWithManager();
}

// Sub-pins never registered, so they have nothing to remove.
PinComponent::~PinComponent()
{
    // A synth parameter's pin leaves the list alone: its parameter outlives the row, and a parameter that
    // replaces its pin takes the old one out itself.
    if (!isSubPin && (!isTarget || isControlPin || isModulatorInput))
        manager.removePin(this);
}

void PinComponent::registerWithManager()
{
    manager.addPin(this);
    setVisible(true);
}

void PinComponent::updateMonoSum(bool muted) noexcept
{
    // The old value has to be read before the sum overwrites it. Sources at 0.25 and 0.5 give
    // 0.75, while a muted pin gets 0.
    const float before = getValue();
    PinSums::updateMono(*this, sources.acquire(), muted);
    ValueChangeMark::raiseIfMoved(before, getValue());
}

void PinComponent::updateVoiceSum(bool muted, int voice) noexcept
{
    const float before = getValueForVoice(voice);
    // A mono pin is skipped in here, and getValueForVoice then returns the mono value both before
    // and after.
    PinSums::updateVoice(*this, sources.acquire(), muted, voice);
    ValueChangeMark::raiseIfMoved(before, getValueForVoice(voice));
}

void PinComponent::addSource(PinComponent* source)
{
    // The edit is made on a copy, so the audio thread never iterates over a vector that is being
    // changed.
    auto list = sources.latest();
    list.push_back(source);
    sources.publish(std::move(list));
}

void PinComponent::removeSource(PinComponent* source)
{
    auto list = sources.latest();
    // Takes out one entry only, because each cable has its own; a second cable from the same
    // source stays. An unknown source leaves the list as it was.
    if (auto it = std::find(list.begin(), list.end(), source); it != list.end())
        list.erase(it);
    sources.publish(std::move(list));
}

void PinComponent::setHideMarker(bool shouldHide)
{
    if (isMono() != shouldHide)
    {
        setMono(shouldHide);
        repaint();
        // Switching mono changes what getValueForVoice returns even though no sum has moved, so
        // the mark is raised by hand.
        ValueChangeMark::raise();
    }
}

bool PinComponent::isVoiceActive(int voice) const
{
    return manager.isVoiceActive(voice);
}

void PinComponent::mouseEnter(const juce::MouseEvent&)
{
    mouseOver = true;
    repaint();
}

void PinComponent::mouseExit(const juce::MouseEvent&)
{
    mouseOver = false;
    repaint();
}

void PinComponent::mouseDown(const juce::MouseEvent& event)
{
    // Drag events keep coming while the mouse rests, so the row can scroll under a held cable.
    juce::Desktop::getInstance().beginDragAutoRepeat(dragRepeatMs);
    if (isTarget)
        manager.beginCableDrag(nullptr, this, event);
    else
        manager.beginCableDrag(this, nullptr, event);
    // Keeps the hover colour in paint during a drag, even after the mouse has left the pin.
    highlighted = true;
}

void PinComponent::mouseDrag(const juce::MouseEvent& event)
{
    manager.dragCable(event);
}

void PinComponent::mouseUp(const juce::MouseEvent& event)
{
    manager.endCableDrag(event);
    highlighted = false;
}

void PinComponent::paint(juce::Graphics& g)
{
    static const QMColourScheme unlinkedScheme;
    const auto& scheme = manager.colourScheme != nullptr ? *manager.colourScheme : unlinkedScheme;

    const auto rim = isColourSpecified(discColourId) ? findColour(discColourId) : scheme.pinRimColour();
    g.setColour(mouseOver || highlighted ? juce::Colour(hoverColour) : rim);
    g.fillEllipse(discInset, discInset, discSize, discSize);

    g.setColour(scheme.foregroundColour());
    g.fillEllipse(centreInset, centreInset, centreSize, centreSize);

    if (isMono())
        return;
    g.setColour(rim);
    const float cx = (float)getWidth() * 0.5f, cy = (float)getHeight() * 0.5f;
    for (int i = 0; i < 3; ++i)
    {
        // The step is about 120 degrees. With sine on x and cosine on y, the first spoke points
        // straight down, from (16, 16) to (16, 21).
        const float a = spokeStep * (float)i;
        g.drawLine(cx, cy, cx + spokeLength * std::sin(a), cy + spokeLength * std::cos(a));
    }
}
