#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 2; its controls and generator arrive later, until then it keeps its saved content.
class InputFollowerModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 2;

    InputFollowerModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
