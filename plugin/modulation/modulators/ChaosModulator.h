#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 15; its controls and generator arrive later, until then it keeps its saved content.
class ChaosModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 15;

    ChaosModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
