#pragma once

#include "modulation/modulators/PlaceholderModulator.h"

// Modulator type 23; its controls and generator arrive later, until then it keeps its saved content.
class MidiInModulator : public PlaceholderModulator
{
public:
    static constexpr int typeNumber = 23;

    MidiInModulator(ModulationManager& manager, ModulationComponent* frame)
        : PlaceholderModulator(manager, frame, typeNumber)
    {
    }
};
