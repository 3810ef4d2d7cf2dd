#pragma once

#include "processor/parameters/ModulationPinBase.h"
#include "processor/parameters/ModulationPinRegistry.h"
#include "processor/parameters/QMParameter.h"

#include <memory>
#include <vector>

// A modulation row that only keeps the list of main pins, as the real row does.
struct FakePinRegistry : ModulationPinRegistry
{
    std::vector<ModulationPinBase*> pins;

    std::unique_ptr<ModulationPinBase> createMainPin() override
    {
        auto pin = std::make_unique<ModulationPinBase>();
        pins.push_back(pin.get());
        return pin;
    }

    void removePin(ModulationPinBase* pin) override { std::erase(pins, pin); }
};

// Sets a parameter to the normalised value that gives it a pitch of `semitones` over a span.
inline float normalisedForSemitones(float semitones, float span)
{
    return (semitones / span + 1.0f) / 2.0f;
}
