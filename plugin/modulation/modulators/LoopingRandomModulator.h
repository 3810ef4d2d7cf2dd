#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 16; its controls and generator arrive later, until then it keeps its saved content.
class LoopingRandomModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 16;

    LoopingRandomModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
