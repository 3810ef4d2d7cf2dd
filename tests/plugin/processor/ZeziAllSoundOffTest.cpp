// All Sound Off inside the processor: sine voices and an Instant Delay at full feedback fade out over a few
// milliseconds wherever the message falls in a block (at its start, in its middle, so late that the fade
// ends in the next block) and at the host rate or oversampled, with no step larger than the sine's own,
// to silence at the fade's end; the render allocates nothing. Two messages in one long block silence the
// output twice, and a note between them plays.
#include "plugin/processor/SineVoiceProcessor.h"

#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "modulation/ModulationSlider.h"
#include "processor/parameters/QMParameter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Msg = juce::MidiMessage;
constexpr double rate = 48000.0;

// An Instant Delay at full feedback after the voices: it never falls silent by itself.
void addEndlessDelay(ZeziAudioProcessor& p)
{
    p.effectRow->addEffectOfType(EffectTypeTable::instantDelay);
    auto* frame = p.effectRow->getFrame(p.effectRow->getNumFrames() - 1);
    ASSERT_NE(frame, nullptr);
    for (auto* slider : frame->getEffect()->sliders)
        if (auto* parameter = slider->getParameter(); parameter != nullptr && parameter->xmlKey == "Feedback")
            parameter->setValue(1.0f);
}

// Blocks of `block` samples with the events at their offsets, both channels kept; nothing allocates on the
// way (the storage is reserved), so the caller may count.
struct Render
{
    Render(ZeziAudioProcessor& processor, int blockSize, int totalBlocks)
        : p(processor), block(blockSize), buffer(2, blockSize)
    {
        midi.ensureSize(1024);
        out.reserve(static_cast<size_t>(2 * blockSize * totalBlocks));
    }

    void blocks(int count, std::initializer_list<std::pair<int, Msg>> events = {})
    {
        for (int b = 0; b < count; ++b)
        {
            midi.clear();
            if (b == 0)
                for (const auto& [at, message] : events)
                    midi.addEvent(message, at);
            buffer.clear();
            p.processBlock(buffer, midi);
            for (int i = 0; i < block; ++i)
            {
                out.push_back(buffer.getSample(0, i));
                out.push_back(buffer.getSample(1, i));
            }
        }
    }

    int samples() const { return static_cast<int>(out.size() / 2); }
    float peak(int from, int to) const
    {
        float m = 0.0f;
        for (int i = 2 * from; i < 2 * to; ++i)
            m = std::max(m, std::abs(out[static_cast<size_t>(i)]));
        return m;
    }
    float largestStep(int from, int to) const
    {
        float m = 0.0f;
        for (int i = from + 1; i < to; ++i)
            for (int ch = 0; ch < 2; ++ch)
                m = std::max(m, std::abs(out[static_cast<size_t>(2 * i + ch)] -
                                         out[static_cast<size_t>(2 * (i - 1) + ch)]));
        return m;
    }

    ZeziAudioProcessor& p;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<float> out;
};
} // namespace

TEST(ZeziAllSoundOff, FadesVoicesAndAnEndlessDelayToSilenceWherePlacedWithoutAStepOrAllocation)
{
    constexpr int block = 256;
    for (const int factor : {1, 4})
        for (const int offset : {0, 100, 250})
        {
            SCOPED_TRACE(testing::Message() << "factor " << factor << ", message at " << offset);
            SineVoiceProcessor p;
            p.onlineOversampling = factor;
            p.prepareToPlay(rate, block);
            addEndlessDelay(p);
            Render render(p, block, 400);
            // A low note: the sine's own steps are small, so a cut would stand out.
            render.blocks(1, {{0, Msg::noteOn(1, 48, static_cast<juce::uint8>(100))}});
            // Between two echoes (one every quarter second), so that the sound just before is steady.
            render.blocks(150);
            const int at = render.samples() + offset;
            const int fade = p.instrument->getSilenceFadeSamples();
            {
                const ScopedAllocationCounter counter;
                render.blocks(1, {{offset, Msg::allSoundOff(1)}});
                render.blocks(100);
                EXPECT_EQ(counter.allocations(), 0u);
                EXPECT_EQ(counter.frees(), 0u);
            }
            const int before = static_cast<int>(rate / 20);
            ASSERT_GT(render.peak(at - before, at), 0.05f) << "the note and its echoes sound";
            EXPECT_EQ(render.peak(at + fade, render.samples()), 0.0f) << "silent from the fade's end";
            EXPECT_LE(render.largestStep(at - 1, at + fade + 1), 1.25f * render.largestStep(at - before, at));
            EXPECT_EQ(p.instrument->getNumActiveVoices(), 0);
        }
}

TEST(ZeziAllSoundOff, TwoMessagesInOneBlockSilenceTwiceAndANoteBetweenPlaysInPlace)
{
    constexpr int block = 4096;
    for (const int factor : {1, 4})
    {
        SCOPED_TRACE(testing::Message() << "factor " << factor);
        SineVoiceProcessor p;
        p.onlineOversampling = factor;
        p.prepareToPlay(rate, block);
        addEndlessDelay(p);
        Render render(p, block, 8);
        render.blocks(1, {{0, Msg::noteOn(1, 60, static_cast<juce::uint8>(100))}});
        render.blocks(2);
        const int start = render.samples();
        render.blocks(1, {{100, Msg::allSoundOff(1)},
                          {1000, Msg::noteOn(1, 67, static_cast<juce::uint8>(100))},
                          {2000, Msg::allSoundOff(1)}});
        render.blocks(2);
        const int fade = p.instrument->getSilenceFadeSamples();
        const int latency = p.instrument->getOversamplingLatency() + 1;
        EXPECT_EQ(render.peak(start + 100 + fade, start + 1000), 0.0f) << "silent until the note";
        EXPECT_GT(render.peak(start + 1000, start + 1000 + latency + 96), 0.01f)
            << "the note starts in place";
        EXPECT_EQ(render.peak(start + 2000 + fade, render.samples()), 0.0f);
    }
}
