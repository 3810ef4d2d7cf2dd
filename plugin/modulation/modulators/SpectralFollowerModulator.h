#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 4; its controls and generator arrive later, until then it keeps its saved content.
class SpectralFollowerModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 4;

    SpectralFollowerModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
