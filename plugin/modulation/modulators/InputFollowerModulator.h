#pragma once

#include "modulation/modulators/LevelFollowerModulator.h"

// Modulator type 2, the "Input Follower": the amplitude of the voices' mono sum, seen every eighth sample.
class InputFollowerModulator : public LevelFollowerModulator
{
public:
    static constexpr int typeNumber = 2;

    InputFollowerModulator(ModulationManager& manager, ModulationComponent* frame);

protected:
    float followedInput(const QMVoiceRecord& input) const override { return input.monoInput; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InputFollowerModulator)
};
