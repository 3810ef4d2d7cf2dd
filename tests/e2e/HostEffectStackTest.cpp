// Copies of one effect at its defaults in series, through the real VST3 module: a factory pad plays a chord
// into a row of 1, 2, 4 or 16 Resonator Banks, or of 16 Deep Reverbs, then falls silent. The output stays
// finite and under +6 dBFS, and the reverbs' tails fall once the notes have ended.
#include "E2ERowState.h"
#include "PluginFixture.h"

#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// +6 dBFS: copies in series that multiply their gains pass it within a few notes.
constexpr float ceiling = 2.0f;
constexpr double chordSeconds = 3.0;
// The pad's release is under half a second; the row gets this long to take in the last of it.
constexpr double releaseSeconds = 1.0;
// What sixteen Deep Reverbs at their defaults hold a sound back by, early reflections and diffusion.
constexpr double rowDelaySeconds = 6.0;
constexpr int chord[] = {48, 55, 60, 64};

std::unique_ptr<juce::XmlElement> velvetHangar()
{
    const auto file =
        juce::File(ZEZI_BANK_DIR).getChildFile("ZEZI/Presets/Pad").getChildFile("Velvet Hangar.qmp");
    return juce::parseXML(file);
}

class HostEffectStack : public PluginFixture
{
protected:
    // The pad with its row replaced by `copies` default effects of the type, a chord held for chordSeconds,
    // then silence up to `seconds`.
    juce::AudioBuffer<float> play(const char* type, int copies, double seconds)
    {
        auto preset = velvetHangar();
        EXPECT_NE(preset, nullptr);
        if (preset == nullptr)
            return {};
        juce::String frames;
        for (int i = 0; i < copies; ++i)
            frames << "<effect_" << i << " type=\"" << type << "\"/>";
        startSession(rate, blockSize, true);
        const auto loaded = loadState(*withRow(std::move(preset), frames));
        const auto* row = loaded->getChildByName("effectRow_0");
        const auto* effects = row != nullptr ? row->getChildByName("effects") : nullptr;
        EXPECT_TRUE(effects != nullptr && effects->getNumChildElements() == copies)
            << "the row holds the copies";
        for (int note : chord)
            playNote(note, 0.0, chordSeconds, 100);
        return renderBlocks((int)(seconds * rate / blockSize) + 1);
    }

    // The peak of each second of the render.
    static std::vector<float> secondPeaks(const juce::AudioBuffer<float>& audio)
    {
        std::vector<float> peaks;
        for (int start = 0; start + (int)rate <= audio.getNumSamples(); start += (int)rate)
            peaks.push_back(peak(audio, start, (int)rate));
        return peaks;
    }
};
} // namespace

TEST_F(HostEffectStack, ResonatorBanksInSeriesStayUnderSixDecibelsOverFullScale)
{
    for (int copies : {1, 2, 4, 16})
    {
        SCOPED_TRACE(testing::Message() << copies << " Resonator Banks");
        const auto audio = play("resonatorBank", copies, 8.0);
        ASSERT_TRUE(allFinite(audio));
        const float loudest = peak(audio, 0, audio.getNumSamples());
        EXPECT_LT(loudest, ceiling);
        if (copies == 1)
        {
            EXPECT_GT(loudest, 0.01f) << "one bank lets the chord through";
        }
        const int afterRelease = (int)((chordSeconds + releaseSeconds) * rate);
        EXPECT_LT(peak(audio, audio.getNumSamples() - (int)rate, (int)rate),
                  0.5f * peak(audio, afterRelease - (int)rate, (int)rate) + 1e-6f)
            << "the rings die away";
    }
}

TEST_F(HostEffectStack, SixteenDeepReverbsStayUnderSixDecibelsOverFullScaleAndFallAfterTheNotes)
{
    const auto audio = play("deepverb", 16, 40.0);
    ASSERT_TRUE(allFinite(audio));
    const float loudest = peak(audio, 0, audio.getNumSamples());
    EXPECT_LT(loudest, ceiling);
    ASSERT_GT(loudest, 0.0f) << "the chord reaches the end of the row";
    const auto peaks = secondPeaks(audio);
    ASSERT_GE(peaks.size(), 40u);
    // Each copy passes the sound on through its early reflections and diffusers a few tenths of a second
    // late, so the last of sixteen still takes in the chord for seconds after the notes end. From then on
    // no second is louder than the one before it by more than a decibel (a tail's own ripple), and by the
    // end the row has fallen 40 dB.
    const auto settled = (size_t)(chordSeconds + releaseSeconds + rowDelaySeconds);
    for (size_t s = settled + 1; s < peaks.size(); ++s)
        EXPECT_LE(peaks[s], 1.12f * peaks[s - 1]) << "second " << s;
    EXPECT_LT(peaks.back(), 0.01f * loudest);
}
} // namespace zezi::e2e
