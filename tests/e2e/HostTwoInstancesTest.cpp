// Two instances of the real VST3 module in one process, as a DAW holds them: an instance renders exactly
// what it renders alone while another one is built, prepared at another rate or oversampling factor and
// plays beside it, for every oscillator kind. Each instance plays two kinds at once, one per oscillator,
// since building the instances takes most of the time.
#include "PluginFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace zezi::e2e
{
namespace
{
constexpr int kinds = 26;
constexpr int blockSize = 256;
constexpr double noteSeconds = 0.06;
constexpr double totalSeconds = 0.1;
constexpr std::uint32_t seed = 34;

struct RenderSetup
{
    double rate;
    const char* quality; // "OnlineQuality" of the state
};

// The module stays loaded, as in a DAW's process, so that every instance shares its process-wide state.
// Its seed sequence restarts before each instance is built: every instance draws the same seeds, so the
// kinds with noise or random phases compare exactly too.
class HostTwoInstances : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PluginFixture::restartModuleSeeds(seed))
            << "the module exports no seed sequence to restart";
    }

    // One instance playing one note of kind on oscillator 1 and kind + kinds / 2 on oscillator 2.
    struct Player
    {
        Player(int kind, const RenderSetup& s) : setup(s)
        {
            PluginFixture::restartModuleSeeds(seed);
            host = std::make_unique<zezi::host::PluginHost>(PluginFixture::vst3Module(), s.rate, blockSize);
            if (juce::String(s.quality) != "1x") // a new instance's own setting
            {
                auto state = host->saveState();
                state->setAttribute("OnlineQuality", s.quality);
                host->loadStateAndSettle(*state);
            }
            host->setParameter("Osc 1 Mode", static_cast<float>(kind) / static_cast<float>(kinds - 1));
            host->setParameter("Osc 2 Mode",
                               static_cast<float>(kind + kinds / 2) / static_cast<float>(kinds - 1));
            host->setParameter("Osc 2 Enabled", 1.0f);
        }

        void prepare()
        {
            session =
                std::make_unique<zezi::host::RenderSession>(host->instance(), setup.rate, blockSize, false);
            session->schedule(juce::MidiMessage::noteOn(1, 57, (juce::uint8)100), 0);
            session->schedule(juce::MidiMessage::noteOff(1, 57),
                              static_cast<juce::int64>(noteSeconds * setup.rate));
            audio.setSize(2, static_cast<int>(std::ceil(totalSeconds * setup.rate / blockSize)) * blockSize);
            audio.clear();
        }

        // Renders whole blocks until `seconds` are covered.
        void renderUntil(double seconds)
        {
            while (session->getSamplePosition() < static_cast<juce::int64>(seconds * setup.rate) &&
                   session->getSamplePosition() < audio.getNumSamples())
                session->renderBlock(audio, static_cast<int>(session->getSamplePosition()), blockSize);
        }

        RenderSetup setup;
        std::unique_ptr<zezi::host::PluginHost> host;
        std::unique_ptr<zezi::host::RenderSession> session;
        juce::AudioBuffer<float> audio;
    };

    static juce::AudioBuffer<float> solo(int kind, const RenderSetup& s)
    {
        Player p(kind, s);
        p.prepare();
        p.renderUntil(totalSeconds);
        return p.audio;
    }

    static void expectSame(const juce::AudioBuffer<float>& paired, const juce::AudioBuffer<float>& alone)
    {
        ASSERT_EQ(paired.getNumSamples(), alone.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < alone.getNumSamples(); ++i)
                if (paired.getSample(ch, i) != alone.getSample(ch, i))
                {
                    ADD_FAILURE() << "channel " << ch << " differs from the solo render from sample " << i;
                    return;
                }
    }
};
} // namespace

TEST_F(HostTwoInstances, EachRendersAsItDoesAloneBesideAnotherRateOrFactor)
{
    struct Pair
    {
        const char* name;
        RenderSetup first, second;
    };
    const Pair pairs[] = {{"44.1 kHz beside 96 kHz", {44100.0, "1x"}, {96000.0, "1x"}},
                          {"48 kHz at 1x beside 48 kHz at 8x", {48000.0, "1x"}, {48000.0, "8x"}}};
    for (const auto& pair : pairs)
        for (int kind = 0; kind < kinds / 2; ++kind)
        {
            SCOPED_TRACE(std::string(pair.name) + ", kinds " + std::to_string(kind) + " and " +
                         std::to_string(kind + kinds / 2));
            const auto aloneFirst = solo(kind, pair.first);
            const auto aloneSecond = solo(kind, pair.second);

            // The second is built and prepared while the first holds its note; then both play on.
            Player first(kind, pair.first);
            first.prepare();
            first.renderUntil(noteSeconds / 2.0);
            Player second(kind, pair.second);
            second.prepare();
            for (const double t : {noteSeconds, 0.08, totalSeconds})
            {
                first.renderUntil(t);
                second.renderUntil(t);
            }
            expectSame(first.audio, aloneFirst);
            expectSame(second.audio, aloneSecond);
        }
}
} // namespace zezi::e2e
