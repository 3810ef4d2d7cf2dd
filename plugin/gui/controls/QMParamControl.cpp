/*
 * Gives a control its link to a parameter: a lock indicator, a highlight frame, the writing of
 * values and a check for changed modulation. setParameter hands the same pointer to the lock
 * indicator, so both follow one parameter. takeCompanionChange keeps the last overlayKey result,
 * so each call answers for the time since the one before.
 */
#include "gui/controls/QMParamControl.h"

#include "modulation/PinComponent.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"

#include <bit>
#include <cmath>

QMParamControl::QMParamControl(juce::Component* ownerComponent)
    : owner(ownerComponent), lockIndicator(std::make_unique<QMLockIndicator>())
{
}

QMParamControl::~QMParamControl() = default;

void QMParamControl::setParameter(QMParameter* p)
{
    parameter = p;
    lockIndicator->parameter = p;
    lockIndicator->refresh();
}

void QMParamControl::setHighlight(bool on, juce::Colour colour)
{
    if (on == highlighted && colour == highlightColour)
        return;
    highlighted = on;
    highlightColour = colour;
    if (owner != nullptr)
        owner->repaint();
}

void QMParamControl::paintHighlight(juce::Graphics& g) const
{
    // A control without a parameter can still be highlighted; one whose parameter is not
    // automatable is not.
    if (!highlighted || owner == nullptr || (parameter != nullptr && !parameter->isAutomatable()))
        return;
    g.setColour(highlightColour);
    g.drawRoundedRectangle(owner->getLocalBounds().toFloat(), highlightCornerSize, highlightThickness);
}

juce::String QMParamControl::getHostWrapperName() const
{
    if (parameter == nullptr || parameter->owner == nullptr)
        return {};
    return QMPluginProcessor::getWrapperTypeName(static_cast<int>(parameter->owner->wrapperType));
}

void QMParamControl::sendValueInGesture(float value, bool hostedAsAAX)
{
    if (parameter == nullptr)
        return;
    // A parameter that is not automatable just takes the value, with no gesture and no message to
    // listeners.
    if (!parameter->isAutomatable())
    {
        parameter->setValue(value);
        return;
    }
    // Each begin needs its matching end around the write; under AAX the value is sent without
    // either.
    const bool gesture = !hostedAsAAX;
    if (gesture)
        parameter->beginChangeGesture();
    parameter->setValue(value);
    parameter->sendValueChangedMessageToListeners(value);
    if (gesture)
        parameter->endChangeGesture();
}

std::uint64_t QMParamControl::overlayKey(const PinComponent& pin)
{
    // FNV-1a over what the looks read.
    std::uint64_t key = 0xcbf29ce484222325ull;
    const auto mix = [&key](std::uint32_t v)
    {
        key ^= v;
        key *= 0x100000001b3ull;
    };
    mix(pin.isActive() ? 1u : 0u);
    mix((std::uint32_t)pin.getNumSources());
    mix(std::bit_cast<std::uint32_t>(pin.getValue()));
    mix(pin.isMono() ? 1u : 0u);
    // Voices count only on a pin that has sources and is not mono. An inactive voice adds a fixed
    // word, so its value can change without altering the key.
    if (pin.getNumSources() > 0 && !pin.isMono())
        for (int voice = 0; voice < PinComponent::numVoices; ++voice)
            mix(pin.isVoiceActive(voice) ? std::bit_cast<std::uint32_t>(pin.getValueForVoice(voice))
                                         : 0x7fc00001u);
    return key;
}

bool QMParamControl::takeCompanionChange(PinComponent* pin)
{
    if (pin == nullptr)
        return false;
    // Read before the key is compared, so the flag is cleared even when the key alone shows a
    // change.
    const bool changed = pin->testAndClearChanged();
    const auto key = overlayKey(*pin);
    // Before the first look the control drew whatever the pin held: only a sum tells it is not plain.
    const float sum = pin->getValue();
    // On the first look a sum of 0.25 counts as moved and a sum of 0 does not; later looks compare
    // keys.
    const bool moved = overlayKnown ? key != shownOverlayKey : sum != 0.0f || std::isnan(sum);
    shownOverlayKey = key;
    overlayKnown = true;
    return moved || changed;
}

void QMParamControl::centreLockIndicator()
{
    if (owner == nullptr || lockIndicator->getParentComponent() != owner)
        return;
    const int size = QMLockIndicator::controlSize;
    // An owner 41 wide gives 20.5 - 5 = 15.5, cut to x 15.
    lockIndicator->setBounds((int)(owner->getWidth() * 0.5 - size * 0.5),
                             (int)(owner->getHeight() * 0.5 - size * 0.5), size, size);
}
