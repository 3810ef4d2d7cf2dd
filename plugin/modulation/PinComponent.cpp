#include "modulation/PinComponent.h"

#include "modulation/ModulationManager.h"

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

PinComponent::~PinComponent() = default;

void PinComponent::registerWithManager()
{
    setVisible(true);
}

void PinComponent::updateMonoSum(bool) noexcept
{
}
void PinComponent::updateVoiceSum(bool, int) noexcept
{
}

void PinComponent::addSource(PinComponent* source)
{
    auto list = sources.latest();
    list.push_back(source);
    sources.publish(std::move(list));
}

void PinComponent::removeSource(PinComponent* source)
{
    auto list = sources.latest();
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
    }
}

bool PinComponent::isVoiceActive(int voice) const
{
    return manager.isVoiceActive(voice);
}

void PinComponent::mouseEnter(const juce::MouseEvent&)
{
    repaint();
}
void PinComponent::mouseExit(const juce::MouseEvent&)
{
    repaint();
}
void PinComponent::mouseDown(const juce::MouseEvent&)
{
}
void PinComponent::mouseDrag(const juce::MouseEvent&)
{
}
void PinComponent::mouseUp(const juce::MouseEvent&)
{
}
void PinComponent::paint(juce::Graphics&)
{
}
