#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 14; its controls and generator arrive later, until then it keeps its saved content.
class LogicMixModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 14;

    LogicMixModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
