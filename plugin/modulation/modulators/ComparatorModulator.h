#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 1; its controls and generator arrive later, until then it keeps its saved content.
class ComparatorModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 1;

    ComparatorModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
