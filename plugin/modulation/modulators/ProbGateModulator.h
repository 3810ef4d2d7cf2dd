#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 17; its controls and generator arrive later, until then it keeps its saved content.
class ProbGateModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 17;

    ProbGateModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
