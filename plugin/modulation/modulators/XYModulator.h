#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 7; its controls and generator arrive later, until then it keeps its saved content.
class XYModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 7;

    XYModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
