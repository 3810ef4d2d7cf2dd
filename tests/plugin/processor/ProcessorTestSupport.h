#pragma once

#include "processor/ZeziAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// A play head whose position the test sets.
struct TestPlayHead : juce::AudioPlayHead
{
    std::optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (position)
            return *position;
        return {};
    }
};

// The synthesizer processor with a render that writes a constant, so the output stage's ramps show.
class ConstantRenderProcessor : public ZeziAudioProcessor
{
public:
    float level = 1.0f;
    int renders = 0;
    void renderBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        ++renders;
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), level, buffer.getNumSamples());
    }
};
