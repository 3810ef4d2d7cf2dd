#pragma once

#include "modulation/modulators/MetaModulator.h"

// Modulator type 24, "MPE In": the amplitude knob's value with its modulation, as Meta, under its own name.
class MPEModulator : public MetaModulator
{
public:
    static constexpr int typeNumber = 24;

    MPEModulator(ModulationManager& manager, ModulationComponent* frame);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MPEModulator)
};
