#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 21; its controls and generator arrive later, until then it keeps its saved content.
class MacroModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 21;

    MacroModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
