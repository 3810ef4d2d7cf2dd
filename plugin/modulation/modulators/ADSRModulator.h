#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 9; its controls and generator arrive later, until then it keeps its saved content.
class ADSRModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 9;

    ADSRModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
