#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 24; its controls and generator arrive later, until then it keeps its saved content.
class MPEModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 24;

    MPEModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
