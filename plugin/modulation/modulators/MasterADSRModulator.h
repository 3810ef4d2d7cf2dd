#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 22; its controls and generator arrive later, until then it keeps its saved content.
class MasterADSRModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 22;

    MasterADSRModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
