// The dynamics and distortion effects through the real VST3 module: the host's latency follows the
// look-ahead and the switch, the dry half of a mix stays aligned, the limiter holds and the shapers'
// formulas are heard as written.
#include "E2ESignal.h"
#include "FactoryPatchList.h"
#include "PluginFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocks = 94; // about a second

class HostDynamicsEffects : public PluginFixture
{
protected:
    // One held note through the given row, from the start of a fresh offline render (the restored
    // effects start without their fade-in).
    juce::AudioBuffer<float> render(const juce::String& frames, int numBlocks = blocks)
    {
        const auto state = stateWithRow(frames);
        startSession(rate, blockSize, true);
        loadState(*state);
        playNote(57, 0.05, 2.0, 120);
        auto audio = renderBlocks(numBlocks);
        EXPECT_TRUE(allFinite(audio)) << frames;
        return audio;
    }

    // Energy of a - b (b shifted by lag) relative to the energy of b over the window.
    static double residual(
        const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int lag, int from, int to,
        const std::function<float(float)>& f = [](float x) { return x; })
    {
        double err = 0.0, ref = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = from; i < to; ++i)
            {
                const float expected = f(b.getSample(ch, i - lag));
                const double d = (double)a.getSample(ch, i) - expected;
                err += d * d;
                ref += (double)expected * expected;
            }
        return ref > 0.0 ? err / ref : 1.0;
    }
};

juce::String compressor(const juce::String& lookahead, const juce::String& extra = {})
{
    return "<effect_0 type=\"compressor\"" + extra + "><sliders><slider name=\"Lookahead\" value=\"" +
           lookahead + "\"/><slider name=\"DryWet\" value=\"0.5\"/></sliders></effect_0>";
}
} // namespace

TEST_F(HostDynamicsEffects, TheHostSeesTheLookAheadLatency)
{
    struct Case
    {
        const char* what;
        juce::String frames;
        int latency;
    };
    const Case cases[] = {
        {"compressor at full look-ahead", compressor("1"), 4800},
        {"compressor at half travel", compressor("0.5"), 1200},
        {"compressor without look-ahead", compressor("0"), 0},
        {"a switched-off compressor", compressor("1", " disabled=\"1\""), 0},
        {"gate at full look-ahead",
         "<effect_0 type=\"noiseGate\"><sliders><slider name=\"Lookahead\" "
         "value=\"1\"/></sliders></effect_0>",
         4800},
        {"auto compressor", "<effect_0 type=\"autoCompressor\"/>", 288},
        {"limiter and distortions",
         "<a type=\"limiter\"/><b type=\"veskShape\"/><c type=\"contrast\"/><d type=\"chebyshev\"/>"
         "<e type=\"saturation\"/><f type=\"waveset\"/><g type=\"veskRectify\"/>",
         0},
        {"a sum", compressor("1") + "<effect_1 type=\"autoCompressor\"/>", 5088},
    };
    for (const auto& c : cases)
    {
        render(c.frames, 4);
        EXPECT_EQ(settledLatencySamples(), c.latency) << c.what;
    }
}

// A compressor at 1:1 with MIX at 50 % and the longest look-ahead gives the note exactly one latency late:
// the dry half runs through the same delay, so nothing arrives early and no comb colours the sound.
TEST_F(HostDynamicsEffects, TheCompressorAtHalfMixIsItsInputDelayed)
{
    const auto reference = render("");
    const auto delayed = render(compressor("1"));
    const int lag = 4800;
    const int onset = (int)(0.05 * rate);
    EXPECT_LT(peak(delayed, 0, onset + lag - 8), 1e-4f) << "no early dry half";
    EXPECT_LT(residual(delayed, reference, lag, onset + lag, delayed.getNumSamples()), 1e-4);
}

TEST_F(HostDynamicsEffects, TheLimiterHoldsItsThresholdWhateverTheMix)
{
    const auto open = render("");
    const float reference = peak(open, (int)(0.3 * rate), (int)(0.6 * rate));
    const float threshold = std::pow(10.0f, -24.0f / 20.0f);
    ASSERT_GT(reference, 3.0f * threshold) << "the note is loud enough to be limited";
    for (const char* mix : {"1", "0.5", "0"})
    {
        const auto limited =
            render(juce::String("<effect_0 type=\"limiter\"><sliders><slider name=\"Thresh\" "
                                "value=\"0\"/><slider name=\"DryWet\" value=\"") +
                   mix + "\"/></sliders></effect_0>");
        const float held = peak(limited, (int)(0.3 * rate), (int)(0.6 * rate));
        EXPECT_NEAR(held, threshold, 0.1f * threshold) << "mix " << mix;
    }
}

namespace
{
// Stages before a dynamics effect that place the note in the stereo field: the row's first effects.
struct Placement
{
    const char* what;
    juce::String frames;
};

juce::String louder(const juce::String& extra = {})
{
    return "<p0 type=\"mixUtility\"><sliders><slider name=\"Gain\" value=\"1\"/></sliders>" + extra + "</p0>";
}

juce::String panned(const char* pan)
{
    return louder() + "<p1 type=\"panner\"><sliders><slider name=\"Pan\" value=\"" + juce::String(pan) +
           "\"/></sliders></p1>";
}

const Placement centred{"centred", louder()};
const Placement antiPhase{"anti-phase", louder("<buttons><button name=\"INVERTR\" value=\"1\"/></buttons>")};

// The largest difference between a's samples and b's, b's right channel taken with the given sign.
float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float rightSign)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            worst = std::max(
                worst, std::fabs(a.getSample(ch, i) - (ch == 0 ? 1.0f : rightSign) * b.getSample(ch, i)));
    return worst;
}
} // namespace

// The limiter hears the louder channel: a note on one side, panned or in opposite phase on the two is held
// at the threshold as a centred one is.
TEST_F(HostDynamicsEffects, TheLimiterHoldsItsCeilingWhereverTheNoteSits)
{
    const float ceiling = std::pow(10.0f, -3.0f / 20.0f); // the limiter's default threshold
    const Placement placements[] = {
        centred,
        antiPhase,
        {"left only", panned("0")},
        {"right only", panned("1")},
        {"panned part way", panned("0.2")},
    };
    for (const auto& p : placements)
    {
        const auto open = render(p.frames);
        const int n = open.getNumSamples();
        ASSERT_GT(peak(open, 0, n), 1.2f * ceiling) << p.what << ": the note is loud enough to be limited";
        const auto limited = render(p.frames + "<lim type=\"limiter\"/>");
        EXPECT_LT(peak(limited, 0, n), ceiling * 1.002f) << p.what;
        EXPECT_GT(peak(limited, 0, n), ceiling * 0.98f) << p.what;
    }
}

// The compressors and the gate hear the louder channel too: a note in opposite phase on the two channels
// comes out as the centred note does, its right channel inverted, rather than passing untouched (the
// compressors) or being muted (the gate).
TEST_F(HostDynamicsEffects, TheCompressorsAndTheGateTreatAntiPhaseAsCentred)
{
    struct Case
    {
        const char* what;
        juce::String effect;
        // The centred note's output peak over its input peak lies between these: each effect acts on it.
        float lowest, highest;
    };
    const Case cases[] = {
        {"compressor",
         "<c type=\"compressor\"><sliders><slider name=\"Thresh\" value=\"0.75\"/>"
         "<slider name=\"Ratio\" value=\"0.6\"/></sliders></c>",
         0.0f, 0.5f},
        {"compressor with a high-pass detector",
         "<c type=\"compressor\"><sliders><slider name=\"Thresh\" value=\"0.75\"/>"
         "<slider name=\"Ratio\" value=\"0.6\"/><slider name=\"Filter\" value=\"0.7\"/></sliders></c>",
         0.0f, 0.5f},
        {"auto compressor",
         "<c type=\"autoCompressor\"><sliders><slider name=\"Thresh\" value=\"0.75\"/>"
         "<slider name=\"Ratio\" value=\"0.6\"/></sliders></c>",
         0.0f, 0.85f}, // its threshold follows the programme level part of the way
        {"noise gate",
         "<c type=\"noiseGate\"><sliders><slider name=\"Thresh\" value=\"0.75\"/></sliders></c>", 0.99f,
         1.01f},
    };
    const auto open = render(centred.frames);
    const int n = open.getNumSamples();
    const float inputPeak = peak(open, 0, n);
    for (const auto& c : cases)
    {
        const auto reference = render(centred.frames + c.effect);
        const auto inverted = render(antiPhase.frames + c.effect);
        const float outputPeak = peak(reference, 0, n);
        EXPECT_GE(outputPeak, c.lowest * inputPeak) << c.what;
        EXPECT_LE(outputPeak, c.highest * inputPeak) << c.what;
        EXPECT_LT(largestDifference(inverted, reference, -1.0f), 1e-4f * outputPeak) << c.what;
    }
}

// The shapers compute their formulas on each rendered sample.
TEST_F(HostDynamicsEffects, ContrastAndVeskFormulasOnRenderedAudio)
{
    const auto reference = render("");
    const int from = (int)(0.1 * rate), to = reference.getNumSamples();
    const auto contrast =
        render("<effect_0 type=\"contrast\"><sliders><slider name=\"Contrast\" value=\"0.6\"/>"
               "</sliders></effect_0>");
    // The shaped sound can reach twice its input: the output stage holds that to the row's headroom, 1.9.
    EXPECT_LT(residual(contrast, reference, 0, from, to,
                       [](float x)
                       { return 0.95f * (x + std::sin(0.6f * std::sin(6.2857141f * x) + 1.5714285f * x)); }),
              1e-6);

    const auto split = render("<effect_0 type=\"veskShape\"><sliders><slider name=\"Split\" value=\"0.75\"/>"
                              "</sliders></effect_0>");
    EXPECT_LT(residual(split, reference, 0, from, to,
                       [](float x)
                       {
                           if (std::fabs((double)x) < 1e-5)
                               return x;
                           return x > 0.0f ? x + 0.25f : x - 0.25f;
                       }),
              1e-6);

    const auto rectified =
        render("<effect_0 type=\"veskRectify\"><sliders><slider name=\"Lower\" value=\"0\"/></sliders>"
               "<buttons><button name=\"DCBLOCK\" value=\"0\"/></buttons></effect_0>");
    EXPECT_LT(residual(rectified, reference, 0, from, to, [](float x) { return std::abs(x); }), 1e-6);
}

// A hard-clipped note pushed just past full scale into a needle shape, across the shape's pole: every
// sample stays finite and bounded.
TEST_F(HostDynamicsEffects, VeskShapeNeverEmitsANonFiniteSample)
{
    // Split 0.502236 adds 2e-5: the clipped peaks land at 1.00002, beside the pole at about 1.000025.
    const auto loud =
        render("<a type=\"saturation\"><sliders><slider name=\"Gain\" value=\"1\"/></sliders></a>"
               "<b type=\"veskShape\"><sliders><slider name=\"Split\" value=\"0.502236\"/></sliders>"
               "</b><c type=\"veskShape\"><sliders><slider name=\"Shape\" value=\"0\"/></sliders></c>");
    EXPECT_TRUE(allFinite(loud));
    EXPECT_LE(peak(loud, 0, loud.getNumSamples()), 2.0f);
    EXPECT_GT(peak(loud, 0, loud.getNumSamples()), 0.1f) << "the note is heard";
}

namespace
{
// Samples where a channel jumps: the move from the sample before differs from the mean of the moves into
// it and out of the next one by more than `jump`. A step of height h reads h on the sample where it
// happens; a smooth tone, and a corner where a curve bends, read far less.
int sharpSteps(const juce::AudioBuffer<float>& audio, float jump)
{
    int steps = 0;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
    {
        const float* x = audio.getReadPointer(ch);
        for (int i = 2; i + 1 < audio.getNumSamples(); ++i)
            if (std::fabs((x[i] - x[i - 1]) - 0.5f * ((x[i - 1] - x[i - 2]) + (x[i + 1] - x[i]))) > jump)
                ++steps;
    }
    return steps;
}
} // namespace

// Tonewheel Smoke's valve overdrive keeps a held chord clean: its curve has no step for the chord to keep
// crossing. A step of 3 % of the chord's peak counts; the detector finds one of 5 % added to the chord.
TEST_F(HostDynamicsEffects, TonewheelSmokeHoldsAChordWithoutSteps)
{
    const auto patches = factoryPatchFiles();
    const auto patch = std::find_if(patches.begin(), patches.end(),
                                    [](const FactoryPatchFile& p) { return p.name == "Tonewheel Smoke"; });
    ASSERT_NE(patch, patches.end());
    const auto preset = juce::XmlDocument::parse(patch->file);
    ASSERT_NE(preset, nullptr);
    loadState(*preset);
    auto& s = startSession(rate, blockSize, true);
    for (const int note : {60, 64, 67})
        s.schedule(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(80)), 0);
    const auto chord = renderBlocks((int)std::ceil(4.0 * rate / blockSize));
    ASSERT_TRUE(allFinite(chord));
    const float loudest = peak(chord, 0, chord.getNumSamples());
    ASSERT_GT(loudest, 0.05f) << "the chord sounds";
    EXPECT_EQ(sharpSteps(chord, 0.03f * loudest), 0);

    auto stepped = chord;
    for (int i = chord.getNumSamples() / 2; i < chord.getNumSamples(); ++i)
        stepped.addSample(0, i, 0.05f * loudest);
    EXPECT_EQ(sharpSteps(stepped, 0.03f * loudest) - sharpSteps(chord, 0.03f * loudest), 1);
}
} // namespace zezi::e2e
