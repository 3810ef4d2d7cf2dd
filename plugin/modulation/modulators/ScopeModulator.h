#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 3; its controls and generator arrive later, until then it keeps its saved content.
class ScopeModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 3;

    ScopeModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
