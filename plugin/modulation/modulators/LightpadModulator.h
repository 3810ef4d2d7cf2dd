#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 6; its controls and generator arrive later, until then it keeps its saved content.
class LightpadModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 6;

    LightpadModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
