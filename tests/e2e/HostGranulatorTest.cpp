// The Granulator through the real VST3 module: grains pitched up, deviated or spread play while the note
// sounds, at any host block size, and never replay it once the capture buffer comes round again.
#include "E2ESignal.h"
#include "PluginFixture.h"

#include <cmath>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr double noteOn = 0.1, noteOff = 0.4;
// The capture buffer holds two seconds: a replay of the note would come back at 2.1 s.
constexpr double renderSeconds = 3.5;

class HostGranulator : public PluginFixture
{
protected:
    std::vector<float> render(const juce::String& frames, int blockSize)
    {
        startSession(rate, blockSize, true);
        // The grains draw the same random values in every run.
        EXPECT_TRUE(restartModuleSeeds(63));
        // A short release, so the note has died away long before its replay would come.
        auto state = stateWithRow(frames);
        state->setAttribute("Release", "0.05");
        loadState(*state);
        playNote(57, noteOn, noteOff - noteOn, 110);
        const auto audio = renderBlocks((int)std::ceil(renderSeconds * rate / blockSize));
        EXPECT_TRUE(allFinite(audio)) << frames;
        // The louder channel, sample by sample: spread grains differ left and right.
        std::vector<float> louder((size_t)audio.getNumSamples());
        for (size_t i = 0; i < louder.size(); ++i)
            louder[i] =
                std::max(std::fabs(audio.getSample(0, (int)i)), std::fabs(audio.getSample(1, (int)i)));
        return louder;
    }

    static double dbfs(const std::vector<float>& x, double from, double to)
    {
        const auto first = x.begin() + (long)(from * rate);
        const auto last = x.begin() + std::min((long)x.size(), (long)(to * rate));
        const float p = first < last ? *std::max_element(first, last) : 0.0f;
        return 20.0 * std::log10(std::max(p, 1.0e-9f));
    }
};

juce::String granulator(const juce::String& slider, const juce::String& value)
{
    return "<effect_0 type=\"granulator\"><sliders><slider name=\"" + slider + "\" value=\"" + value +
           "\"/></sliders></effect_0>";
}
} // namespace

TEST_F(HostGranulator, GrainsPlayDuringTheNoteAndNeverReplayIt)
{
    // Where the dry note's release has died away (below -60 dBFS).
    const auto dry = render("", 512);
    double tailEnd = noteOff;
    for (size_t i = 0; i < dry.size(); ++i)
        if (dry[i] > 1.0e-3f)
            tailEnd = (double)i / rate;
    ASSERT_GT(dbfs(dry, noteOn, noteOff), -20.0);
    // A grain lasts 0.1 s at the default size and starts at most its own travel behind the writer.
    const double quietFrom = tailEnd + 0.4;
    ASSERT_LT(quietFrom, noteOn + 2.0) << "the dry tail must end before a replay would arrive";

    struct Case
    {
        const char* name;
        const char* slider;
        const char* value;
    };
    const Case cases[] = {
        {"PITCH +12", "Pitch", "0.625"},        {"PITCH +1", "Pitch", "0.5104167"},
        {"P DEV 1.0", "PitchDeviation", "1.0"}, {"SPREAD 0.3", "Spread", "0.3"},
        {"S DEV 1.0", "SpeedDeviation", "1.0"},
    };
    for (const auto& c : cases)
        for (int blockSize : {8, 64, 512, 2048})
        {
            const auto wet = render(granulator(c.slider, c.value), blockSize);
            const double during = dbfs(wet, noteOn + 0.05, noteOff + 0.05);
            const double after = dbfs(wet, quietFrom, renderSeconds);
            SCOPED_TRACE(testing::Message()
                         << c.name << ", blocks of " << blockSize << ": " << during
                         << " dBFS during the note, " << after << " dBFS from " << quietFrom << " s");
            EXPECT_GT(during, -30.0) << "grains play while the note sounds";
            EXPECT_LT(after, -60.0) << "nothing from the past";
        }
}
} // namespace zezi::e2e
