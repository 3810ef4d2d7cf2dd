#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 18; its controls and generator arrive later, until then it keeps its saved content.
class SHNoiseModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 18;

    SHNoiseModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
