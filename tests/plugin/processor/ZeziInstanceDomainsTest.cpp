// Instances in one process keep to their own sample-rate domains: a second instance prepared at another
// rate or oversampling factor, even while the first plays, changes nothing the first renders, and no core
// of an instance is left on the process-wide master domain.
#include "processor/ZeziAudioProcessor.h"

#include "dsp/utilities/QMInterpolator.h"
#include "effects/Effect.h"
#include "effects/EffectComponent.h"
#include "effects/EffectController.h"
#include "effects/EffectRow.h"
#include "effects/EffectTypeTable.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "synth/ZeziOscillatorBank.h"

#include "gam/Domain.h"
#include "gam/SeedSequence.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
namespace I = ZeziParameterIndex;

constexpr std::uint32_t seed = 34;
constexpr int blockSize = 128;
constexpr double noteSeconds = 0.08;
constexpr double totalSeconds = 0.12;

struct RenderSetup
{
    double rate;
    int factor;
};

// An instance playing one note of one oscillator kind in blocks of blockSize; every instance draws the same
// seeds, so what it renders depends on nothing but its own rate, factor and events.
struct Player
{
    Player(int kind, RenderSetup s) : setup(s)
    {
        gam::SeedSequence::restart(seed);
        processor = std::make_unique<ZeziAudioProcessor>();
        auto* mode = processor->getParameterByIndex(I::osc1Mode);
        mode->setValue(static_cast<float>(kind) / static_cast<float>(ZeziOscillatorBank::numModes - 1));
        processor->onlineOversampling = setup.factor;
    }

    void prepare() { processor->prepareToPlay(setup.rate, blockSize); }

    // Renders whole blocks until `seconds` from the start of the render are covered.
    void renderUntil(double seconds)
    {
        const auto noteOff = static_cast<size_t>(noteSeconds * setup.rate);
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        while (static_cast<double>(left.size()) < seconds * setup.rate)
        {
            const size_t start = left.size();
            midi.clear();
            if (start == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 57, (juce::uint8)100), 0);
            if (noteOff >= start && noteOff < start + blockSize)
                midi.addEvent(juce::MidiMessage::noteOff(1, 57), static_cast<int>(noteOff - start));
            buffer.clear();
            processor->processBlock(buffer, midi);
            left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
            right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + blockSize);
        }
    }

    RenderSetup setup;
    std::unique_ptr<ZeziAudioProcessor> processor;
    std::vector<float> left, right;
};

Player soloRender(int kind, RenderSetup s)
{
    Player p(kind, s);
    p.prepare();
    p.renderUntil(totalSeconds);
    p.processor.reset();
    return p;
}

// Exact equality of every sample; reports the first difference only.
void expectSameRender(const Player& p, const Player& solo)
{
    ASSERT_EQ(p.left.size(), solo.left.size());
    for (size_t i = 0; i < solo.left.size(); ++i)
        if (p.left[i] != solo.left[i] || p.right[i] != solo.right[i])
        {
            ADD_FAILURE() << "differs from the solo render from sample " << i << ": " << p.left[i]
                          << " instead of " << solo.left[i];
            return;
        }
}
} // namespace

TEST(ZeziInstanceDomains, EachInstanceRendersAsItDoesAloneBesideAnotherRateOrFactor)
{
    struct Pair
    {
        const char* name;
        RenderSetup first, second;
    };
    const Pair pairs[] = {{"44.1 kHz beside 96 kHz", {44100.0, 1}, {96000.0, 1}},
                          {"48 kHz at 1x beside 48 kHz at 8x", {48000.0, 1}, {48000.0, 8}}};
    for (const auto& pair : pairs)
        for (int kind = 0; kind < ZeziOscillatorBank::numModes; ++kind)
        {
            SCOPED_TRACE(std::string(pair.name) + ", " + ZeziOscillatorBank::getModeName(kind));
            const auto soloFirst = soloRender(kind, pair.first);
            const auto soloSecond = soloRender(kind, pair.second);

            // The second instance is built and prepared while the first holds its note, then both play on.
            Player first(kind, pair.first);
            first.prepare();
            first.renderUntil(noteSeconds / 2.0);
            Player second(kind, pair.second);
            second.prepare();
            for (const double t : {0.06, noteSeconds, 0.1, totalSeconds})
            {
                first.renderUntil(t);
                second.renderUntil(t);
            }
            expectSameRender(first, soloFirst);
            expectSameRender(second, soloSecond);
        }
}

namespace
{
// The effect the row's factory builds for a frame.
const QMInterpolator& firstSmootherOf(ZeziAudioProcessor& p)
{
    return p.effectRow->getFrame(0)->getEffect()->getDryWet().mix;
}
} // namespace

TEST(ZeziInstanceDomains, NoCoreOfAProcessorStaysOnTheMasterDomain)
{
    auto& master = gam::Domain::master();
    constexpr double unusedRate = 1234.0;
    master.spu(unusedRate);
    const auto before = master.observerCount();
    {
        ZeziAudioProcessor p;
        EXPECT_EQ(master.observerCount(), before) << "after construction";
        p.prepareToPlay(96000.0, 256);
        EXPECT_EQ(master.observerCount(), before) << "after prepareToPlay";
        EXPECT_EQ(master.spu(), unusedRate) << "an instance leaves the master domain's rate alone";
        EXPECT_EQ(p.dcBlocker.spu(), 96000.0);

        p.effectRow->addEffectOfType(EffectTypeTable::combFilter);
        EXPECT_EQ(firstSmootherOf(p).domain(), p.hostDomain.get()) << "an effect built for the row";
        EXPECT_EQ(p.effectRow->getFrame(1)->getController().getEffect() != nullptr, true);

        // Voices made later, and another factor, keep to the instance's domains as well.
        p.setVoiceMode(16, false);
        p.onlineOversampling = 4;
        p.prepareToPlay(48000.0, 512);
        EXPECT_EQ(master.observerCount(), before) << "after more voices and another factor";
    }
    EXPECT_EQ(master.observerCount(), before);
}
