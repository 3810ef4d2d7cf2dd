#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 20; its controls and generator arrive later, until then it keeps its saved content.
class StepModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 20;

    StepModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
