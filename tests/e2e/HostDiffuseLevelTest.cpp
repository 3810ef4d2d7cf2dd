// Diffuse fully wet on a held chord through the real VST3 module, across AMOUNT: more AMOUNT rings longer
// at about the level of the default instead of fading out, and the ring still dies away once the chord ends.
#include "E2ESignal.h"
#include "PluginFixture.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double chordSeconds = 2.0;
constexpr double renderSeconds = 6.5;

double dB(double v)
{
    return 20.0 * std::log10(std::max(v, 1.0e-12));
}

class HostDiffuseLevel : public PluginFixture
{
protected:
    // Both channels of a four-note chord held for chordSeconds, through one Diffuse at AMOUNT and MIX 100 %.
    std::vector<std::vector<float>> renderChord(float amount)
    {
        auto state = stateWithRow("<effect_0 type=\"diffuse\"><sliders><slider name=\"Amount\" value=\"" +
                                  juce::String(amount) +
                                  "\"/><slider name=\"DryWet\" value=\"1\"/></sliders></effect_0>");
        state->setAttribute("RandUniPhz", "0.0");
        state->setAttribute("RandUniPhzScaled", "0.0");
        startSession(rate, blockSize, true);
        loadState(*state);
        for (int note : {48, 55, 60, 64})
            playNote(note, 0.0, chordSeconds, 100);
        const auto audio = renderBlocks(static_cast<int>(renderSeconds * rate / blockSize));
        return {signal::slice(audio, 0, rate, 0.0, renderSeconds),
                signal::slice(audio, 1, rate, 0.0, renderSeconds)};
    }

    static double level(const std::vector<std::vector<float>>& channels, double from, double to)
    {
        double sum = 0.0;
        for (const auto& x : channels)
        {
            const auto r = signal::rms(std::vector<float>(x.begin() + static_cast<long>(from * rate),
                                                          x.begin() + static_cast<long>(to * rate)));
            sum += r * r;
        }
        return std::sqrt(sum / static_cast<double>(channels.size()));
    }
};
} // namespace

TEST_F(HostDiffuseLevel, MoreAmountRingsLongerAtTheDefaultsLevelAndDiesAway)
{
    struct Row
    {
        float amount;
        double held = 0.0, early = 0.0, late = 0.0; // dBFS: the chord held, 0.5-1.5 s and 3-4 s after it
        bool finite = false;
    };
    std::vector<Row> rows;
    for (float amount : {0.5f, 0.6f, 0.71f, 0.75f, 0.8f, 0.85f, 0.9f, 0.95f, 0.99f, 1.0f})
    {
        Row r{amount};
        const auto out = renderChord(amount);
        r.finite = signal::allFinite(out[0]) && signal::allFinite(out[1]);
        r.held = dB(level(out, 0.5, chordSeconds));
        r.early = dB(level(out, chordSeconds + 0.5, chordSeconds + 1.5));
        r.late = dB(level(out, chordSeconds + 3.0, chordSeconds + 4.0));
        rows.push_back(r);
    }

    double reference = 0.0;
    for (const auto& r : rows)
        if (r.amount == 0.75f)
            reference = r.held;
    std::printf("  AMOUNT  held dBFS  0.5-1.5 s after  3-4 s after\n");
    for (const auto& r : rows)
        std::printf("  %6.2f  %9.1f  %15.1f  %11.1f\n", r.amount, r.held, r.early, r.late);

    for (const auto& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "AMOUNT " << r.amount);
        ASSERT_TRUE(r.finite);
        if (r.amount <= 0.95f)
        {
            EXPECT_NEAR(r.held, reference, 6.0) << "the chord's level against AMOUNT 0.75";
        }
        EXPECT_GT(r.held, -40.0) << "audible";
        EXPECT_LT(r.late, r.early) << "the ring dies away";
    }
    // More AMOUNT, longer echoes: at the top the ring stays far louder after the chord than at the default.
    EXPECT_GT(rows.back().late - rows.back().held, rows[3].late - rows[3].held + 20.0);
}
} // namespace zezi::e2e
