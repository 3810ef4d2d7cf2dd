#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 5; its controls and generator arrive later, until then it keeps its saved content.
class MetaModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 5;

    MetaModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
