#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 10; its controls and generator arrive later, until then it keeps its saved content.
class SineModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 10;

    SineModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
