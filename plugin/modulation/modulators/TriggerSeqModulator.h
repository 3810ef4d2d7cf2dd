#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 19; its controls and generator arrive later, until then it keeps its saved content.
class TriggerSeqModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 19;

    TriggerSeqModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
