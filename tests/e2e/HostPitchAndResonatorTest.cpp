// The Pitch Shifter and the Resonator Bank through the real VST3 module: the latency the host sees
// follows the Pitch Shifter's SIZE, its octave is heard, and the resonators ring at their note.
#include "E2ESignal.h"
#include "PluginFixture.h"

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

class HostPitchAndResonator : public PluginFixture
{
protected:
    juce::AudioBuffer<float> render(const juce::String& frames, double noteSeconds, int numBlocks,
                                    int note = 57)
    {
        const auto state = stateWithRow(frames);
        startSession(rate, blockSize, true);
        loadState(*state);
        playNote(note, 0.0, noteSeconds, 110);
        auto audio = renderBlocks(numBlocks);
        EXPECT_TRUE(allFinite(audio)) << frames;
        return audio;
    }
};

juce::String pitchShift(const juce::String& sliders)
{
    return "<effect_0 type=\"pitchShift\"><sliders>" + sliders + "</sliders></effect_0>";
}
} // namespace

TEST_F(HostPitchAndResonator, TheHostLatencyFollowsThePitchShiftersSize)
{
    struct Case
    {
        const char* size;
        int latency;
    };
    const Case cases[] = {{"1", 4800}, {"0.5", 1200}, {"0", 0}};
    for (const auto& c : cases)
    {
        render(pitchShift(juce::String("<slider name=\"SIZE\" value=\"") + c.size + "\"/>"), 0.05, 4);
        EXPECT_EQ(settledLatencySamples(), c.latency) << "SIZE " << c.size;
    }
}

TEST_F(HostPitchAndResonator, ShiftingUpTwelveSemitonesDoublesThePitch)
{
    const auto dry = render("", 2.0, 60);
    const auto up = render(pitchShift("<slider name=\"ShiftL\" value=\"0.75\"/><slider name=\"ShiftR\" "
                                      "value=\"0.75\"/><slider name=\"SIZE\" value=\"0.5\"/>"),
                           2.0, 60);
    const auto dryPart = signal::slice(dry, 0, rate, 0.3, 0.6);
    const auto upPart = signal::slice(up, 0, rate, 0.3, 0.6);
    ASSERT_GT(signal::rms(dryPart), 1e-3);
    const double f0 = signal::fundamental(dryPart, rate, 100.0);
    EXPECT_NEAR(f0, 220.0, 5.0);
    EXPECT_NEAR(signal::fundamental(upPart, rate, 100.0), 2.0 * f0, 10.0);
}

TEST_F(HostPitchAndResonator, TheResonatorsRingAtTheirNote)
{
    // All four on their default note 63: played at that note they gain far more than a semitone away.
    const juce::String bank = "<effect_0 type=\"resonatorBank\"><sliders><slider name=\"Decay\" "
                              "value=\"1\"/></sliders></effect_0>";
    auto gainAt = [&](int note)
    {
        const auto dry = signal::slice(render("", 1.0, 60, note), 0, rate, 0.2, 0.6);
        const auto rung = signal::slice(render(bank, 1.0, 60, note), 0, rate, 0.2, 0.6);
        return signal::rms(rung) / signal::rms(dry);
    };
    const double onNote = gainAt(63);
    EXPECT_GT(onNote, 3.0 * gainAt(62));
    EXPECT_GT(onNote, 3.0 * gainAt(64));
}
} // namespace zezi::e2e
