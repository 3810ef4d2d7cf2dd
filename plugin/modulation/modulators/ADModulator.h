#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 8; its controls and generator arrive later, until then it keeps its saved content.
class ADModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 8;

    ADModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
