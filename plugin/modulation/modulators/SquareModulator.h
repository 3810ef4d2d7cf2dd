#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 12; its controls and generator arrive later, until then it keeps its saved content.
class SquareModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 12;

    SquareModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
