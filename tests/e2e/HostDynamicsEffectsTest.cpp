// The dynamics and distortion effects through the real VST3 module: the host's latency follows the
// look-ahead and the switch, the dry half of a mix stays aligned, the limiter holds and the shapers'
// formulas are heard as written.
#include "E2ESignal.h"
#include "PluginFixture.h"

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
} // namespace zezi::e2e
