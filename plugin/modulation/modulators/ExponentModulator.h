#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 13; its controls and generator arrive later, until then it keeps its saved content.
class ExponentModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 13;

    ExponentModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
