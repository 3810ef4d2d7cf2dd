#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 11; its controls and generator arrive later, until then it keeps its saved content.
class SawModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 11;

    SawModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
