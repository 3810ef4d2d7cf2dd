// Distortion and mixing effects of the DUZOR row through the real VST3 module, restored from states and
// heard on a held note: pan laws, EQ unity and its hidden MIX, the bitcrusher's hold and its crushing
// from the first sample, the mono preview and polarity.
#include "E2ESignal.h"
#include "PluginFixture.h"

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blocks = 94; // about a second at 512 samples
constexpr double from = 0.5, to = 0.95;

struct Levels
{
    double left, right, sum;
};

class HostMixingEffects : public PluginFixture
{
protected:
    // A held note through the row; offline, the restored effects start at once, without their fade in.
    juce::AudioBuffer<float> render(const juce::String& frames, bool offline = false)
    {
        startSession(rate, 512, offline);
        loadState(*stateWithRow(frames));
        playNote(60, 0.0, 2.0, 110);
        auto audio = renderBlocks(blocks);
        EXPECT_TRUE(allFinite(audio));
        return audio;
    }

    Levels levels(const juce::String& frames)
    {
        const auto audio = render(frames);
        const auto l = signal::slice(audio, 0, rate, from, to);
        const auto r = signal::slice(audio, 1, rate, from, to);
        std::vector<float> sum(l.size());
        for (size_t i = 0; i < l.size(); ++i)
            sum[i] = l[i] + r[i];
        return {signal::rms(l), signal::rms(r), signal::rms(sum)};
    }

    void SetUp() override
    {
        reference = levels("");
        ASSERT_GT(reference.left, 0.001) << "the note sounds through an empty row";
        ASSERT_NEAR(reference.left / reference.right, 1.0, 1e-3) << "and sits in the centre";
    }

    static juce::String panner(float pan, int law)
    {
        return "<effect_0 type=\"panner\"><sliders><slider name=\"Pan\" value=\"" + juce::String(pan) +
               "\"/></sliders><combos><combo name=\"PanLaw\" value=\"" + juce::String(law) +
               "\"/></combos></effect_0>";
    }

    Levels reference{};
};
} // namespace

TEST_F(HostMixingEffects, PanLawsScaleTheChannels)
{
    struct Case
    {
        float pan;
        int law;
        double left, right;
    };
    const double c0 = 0.70710677, root2 = 1.41421356;
    for (const auto& c :
         {Case{0.0f, 0, 1.0, 0.0}, Case{0.5f, 0, c0, c0}, Case{1.0f, 0, 0.0, 1.0}, Case{0.5f, 1, 1.0, 1.0},
          Case{1.0f, 1, 0.0, root2}, Case{0.5f, 2, 1.0, 1.0}, Case{0.25f, 2, 1.0, 0.5}})
    {
        const auto y = levels(panner(c.pan, c.law));
        EXPECT_NEAR(y.left / reference.left, c.left, 0.01) << "law " << c.law << " pan " << c.pan;
        EXPECT_NEAR(y.right / reference.right, c.right, 0.01) << "law " << c.law << " pan " << c.pan;
    }
}

TEST_F(HostMixingEffects, EQ3UnityRescalesTheBandsAndItsMixIsNeverHeard)
{
    const juce::String allZero = "<slider name=\"low\" value=\"0\"/><slider name=\"mid\" value=\"0\"/>"
                                 "<slider name=\"high\" value=\"0\"/>";
    const auto unityAtZero =
        levels("<effect_0 type=\"eq3\"><sliders>" + allZero +
               "</sliders><buttons><button name=\"UNITY\" value=\"1\"/></buttons></effect_0>");
    EXPECT_NEAR(unityAtZero.left / reference.left, 1.0, 0.02) << "a zero sum gives unity in every band";

    const auto silent = levels("<effect_0 type=\"eq3\"><sliders><slider name=\"DryWet\" value=\"0\"/>" +
                               allZero + "</sliders></effect_0>");
    EXPECT_LT(silent.left, reference.left * 1e-3) << "all gains at 0; the stored MIX of 0 brings in no dry";

    // LOW 1 (gain 8), MID and HIGH 0.5 (gain 1): the band gains become 2.4, 0.3 and 0.3; the note's
    // fundamental lies well inside the low band.
    const auto referenceAudio = render("");
    const auto boosted = render("<effect_0 type=\"eq3\"><sliders><slider name=\"low\" value=\"1\"/></sliders>"
                                "<buttons><button name=\"UNITY\" value=\"1\"/></buttons></effect_0>");
    const double f = signal::noteFrequency(60);
    const double ratio = signal::amplitudeAt(signal::slice(boosted, 0, rate, from, to), f, rate) /
                         signal::amplitudeAt(signal::slice(referenceAudio, 0, rate, from, to), f, rate);
    EXPECT_NEAR(ratio, 2.4, 0.1);
}

TEST_F(HostMixingEffects, BitcrushIsCrushedFromItsFirstSampleAndHoldsAtTheLowestRate)
{
    // One step of 1: everything the note plays below half scale crushes to exactly 0.
    const auto crushed = render(
        "<effect_0 type=\"bitcrush\"><sliders><slider name=\"Bits\" value=\"0\"/></sliders></effect_0>",
        true);
    EXPECT_EQ(peak(crushed, 0, crushed.getNumSamples()), 0.0f);

    // S.RATE 0 acts as 1 %: each sample is held for 100.
    const auto held = render("<effect_0 type=\"bitcrush\"><sliders><slider name=\"SampleRate\" "
                             "value=\"0\"/></sliders></effect_0>");
    const auto x = signal::slice(held, 0, rate, from, to);
    int changes = 0;
    for (size_t i = 1; i < x.size(); ++i)
        changes += x[i] != x[i - 1] ? 1 : 0;
    EXPECT_NEAR(changes, (int)x.size() / 100, 2);
    EXPECT_GT(signal::rms(x), reference.left * 0.1);
}

TEST_F(HostMixingEffects, MonoPreviewGivesEqualChannelsAndPolarityCancels)
{
    // Panned hard left by the balance law, then previewed in mono: both sides carry half the left.
    const auto audio =
        render(panner(0.0f, 2) + "<effect_1 type=\"stereoImage\"><buttons><button name=\"MONO\" value=\"1\"/>"
                                 "</buttons></effect_1>");
    const auto l = signal::slice(audio, 0, rate, from, to), r = signal::slice(audio, 1, rate, from, to);
    EXPECT_EQ(l, r);
    EXPECT_NEAR(signal::rms(l) / reference.left, 0.5, 0.02);

    const auto invertLeft = levels(
        "<effect_0 type=\"mixUtility\"><buttons><button name=\"INVERTL\" value=\"1\"/></buttons></effect_0>");
    EXPECT_NEAR(invertLeft.left / reference.left, 1.0, 0.01);
    EXPECT_LT(invertLeft.sum, reference.sum * 1e-4) << "L + R cancels";
    const auto invertBoth =
        levels("<effect_0 type=\"mixUtility\"><buttons><button name=\"INVERTL\" value=\"1\"/>"
               "<button name=\"INVERTR\" value=\"1\"/></buttons></effect_0>");
    EXPECT_NEAR(invertBoth.sum / reference.sum, 1.0, 0.01) << "both inverted stay in phase";
}
} // namespace zezi::e2e
