#include "modulation/EffectConnections.h"

#include "effects/Effect.h"
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationButton.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using KeyedPins = std::vector<std::pair<PinComponent*, juce::String>>;

// The effect's inputs that have a parameter, with its XML key.
KeyedPins inputsOf(const Effect& effect)
{
    KeyedPins inputs;
    effect.forEachInputPin(
        [&inputs](PinComponent* pin, QMParameter* p)
        {
            if (p != nullptr)
                inputs.emplace_back(pin, p->xmlKey);
        });
    return inputs;
}

// The first input of the same key, and of the same kind (shown pin or parameter pin), as the old one.
PinComponent* counterpart(const KeyedPins& oldInputs, const KeyedPins& newInputs, PinComponent* oldPin)
{
    int rank = 0;
    juce::String key;
    for (const auto& [pin, k] : oldInputs)
        if (pin == oldPin)
        {
            key = k;
            break;
        }
    // Among the inputs of one key, the n-th of the old effect answers to the n-th of the new one.
    for (const auto& [pin, k] : oldInputs)
    {
        if (pin == oldPin)
            break;
        if (k == key)
            ++rank;
    }
    for (const auto& [pin, k] : newInputs)
        if (k == key && rank-- == 0)
            return pin;
    return nullptr;
}

bool isInput(const KeyedPins& inputs, const PinComponent* pin)
{
    return pin != nullptr &&
           std::any_of(inputs.begin(), inputs.end(), [pin](const auto& i) { return i.first == pin; });
}

void deleteCables(ModulationManager& manager, const std::vector<ConnectorComponent*>& doomed)
{
    manager.deleteCablesWhere([&doomed](const ConnectorComponent& cable)
                              { return std::find(doomed.begin(), doomed.end(), &cable) != doomed.end(); });
}
} // namespace

void EffectConnections::move(ModulationManager& manager, const Effect& oldEffect, const Effect& newEffect)
{
    const auto oldInputs = inputsOf(oldEffect);
    const auto newInputs = inputsOf(newEffect);
    std::vector<ConnectorComponent*> doomed;
    for (const auto& cable : manager.getCables())
    {
        auto* target = cable->getTargetPin();
        if (!isInput(oldInputs, target))
            continue;
        auto* moved = counterpart(oldInputs, newInputs, target);
        if (moved == nullptr || !moved->isTarget || manager.areConnected(cable->getSourcePin(), moved))
        {
            doomed.push_back(cable.get());
            continue;
        }
        // The old effect keeps its sources while it fades out.
        cable->setTargetPin(moved);
        moved->addSource(cable->getSourcePin());
    }
    deleteCables(manager, doomed);
    manager.rowChanged();
    manager.refreshAllFrames();
    manager.updateConnectorVisibility();
}

void EffectConnections::removeAll(ModulationManager& manager, const Effect& effect)
{
    const auto pins = effect.getPins();
    manager.deleteCablesWhere(
        [&pins](const ConnectorComponent& cable)
        { return std::find(pins.begin(), pins.end(), cable.getTargetPin()) != pins.end(); });
    // Source entries made without a cable go too.
    for (auto* pin : pins)
        while (pin->getNumSources() > 0)
            pin->removeSource(pin->getSources().front());
    manager.rowChanged();
    manager.refreshAllFrames();
}
