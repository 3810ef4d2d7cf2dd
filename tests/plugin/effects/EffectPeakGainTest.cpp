// Every effect type at its defaults, alone and in rows of 2, 4 and 16 copies, on full-scale input: noise, a
// sweep over the audio band and tones on the pitch the tuned types start at. One copy's peak gain is a golden
// beside its type; rows stay under +6 dBFS and, once the input ends, never swell above the level they had
// at its end and die away.
#include "EffectTestSupport.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace effects_test;

namespace
{
// A row of copies is louder than this (+6 dBFS) only when their gains multiply.
constexpr float rowCeiling = 2.0f;
// 100 ms windows: a tail may move this much above the input's end between windows without swelling.
constexpr double windowSeconds = 0.1;
constexpr float windowJitter = 1.25f;
// Far below hearing (-60 dBFS) a cascade of long rings may still fill its later copies for a while.
constexpr float quietFloor = 0.001f;
constexpr double tailSeconds = 4.0;
// The reverbs ring for tens of seconds at their defaults: long enough to see a swell in a row.
constexpr double reverbTailSeconds = 10.0;
// Sixteen decays in series rise for some fifteen of their time constants before they fall: the Calvex's
// at its defaults for about 5 s.
constexpr double reverbRiseSeconds = 7.0;

struct TypeGain
{
    int type;
    // The largest output sample of one copy at its defaults over the input, the input's peak being 1.
    float peak;
    float tolerance = 0.03f;
};

// Defaults that sum the input with its copies, resonate or boost are scaled to a peak gain within 1.9, the
// row's headroom (their wet-to-dry balance kept): the delays (the equal-gain mix sums both at unity at
// 50 %), Multitap (its eight equal taps), Contrast (x + sin(11/7 x) doubles a full-scale input), Chorus,
// Flanger and Phaser (their copies and feedback), Diffuse (its sections away from an all-pass), the Resonator
// Bank (each comb at 1 / (1 - feedback), 46 at the defaults) and the Lo-Fi and Calvex Reverbs (their combs
// and tanks pile a tone up to 5 to 12 times its level, by mode and decay). The Deep Reverb's 90 s tail is fed
// less the longer it rings. A sweep out of a long feedback path can overshoot its steady peak (Diffuse, Deep
// Reverb).
const std::vector<TypeGain>& table()
{
    static const std::vector<TypeGain> gains{
        // Former peak gains, on the same input, after a "was".
        {1, 1.90f},                            // was 2.00
        {2, 1.90f},                            // was 2.00
        {3, 1.67f},                            // was 7.92
        {4, 1.90f},                            // was 2.00
        {5, 1.90f},                            // was 2.00
        {6, 1.00f},  {7, 1.90f},               // was 2.00
        {8, 1.00f},  {9, 1.02f},  {10, 1.90f}, // was 2.00
        {11, 0.91f}, {12, 1.00f}, {13, 0.75f},        {14, 1.00f}, {15, 0.86f},
        {16, 1.00f}, {17, 1.00f}, {18, 1.00f},        {19, 0.71f}, {20, 1.00f}, // 19 was 1.00
        {21, 1.07f}, {22, 1.02f}, {23, 1.00f},        {24, 1.00f}, {25, 0.48f}, // was 22.0
        {26, 0.54f}, {27, 1.00f}, {28, 0.90f, 0.05f},                           // its grains fall at random
        {29, 1.03f}, {30, 1.00f}, {31, 0.71f},        {32, 1.00f}, {33, 1.90f}, // was 1.90
        {34, 1.28f}, {35, 0.94f}, {36, 1.29f},        {37, 1.00f}, {38, 0.68f},
        {39, 0.98f}, {40, 1.00f}, {41, 1.54f}, // was 3.16
        {42, 1.78f},                           // was 3.18
        {43, 1.49f},                           // was 4.43
        {44, 1.44f},                           // was 1.77
    };
    return gains;
}

// Full-scale input: 1 s of Gaussian noise (each channel its own, scaled to a peak of 1), a 3 s logarithmic
// sweep from 20 Hz to 20 kHz, then 0.5 s tones (faded in and out over 10 ms) on 311.13 Hz, the pitch the
// Resonator Bank and the Comb Filter start at, two octaves down and up, and four octaves up.
std::vector<StereoFrame> fullScaleInput()
{
    std::vector<StereoFrame> in;
    std::mt19937 random(7);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<StereoFrame> noise((size_t)rate);
    float peak = 0.0f;
    for (auto& f : noise)
    {
        f = {normal(random), normal(random)};
        peak = std::max({peak, std::fabs(f.left), std::fabs(f.right)});
    }
    for (const auto& f : noise)
        in.push_back({f.left / peak, f.right / peak});
    const double sweepSeconds = 3.0, low = 20.0, high = 20000.0, k = std::log(high / low);
    for (int i = 0; i < (int)(sweepSeconds * rate); ++i)
    {
        const double t = i / rate;
        const auto x =
            (float)std::sin(2.0 * M_PI * low * sweepSeconds / k * (std::exp(t / sweepSeconds * k) - 1.0));
        in.push_back({x, x});
    }
    const int toneLength = (int)(0.5 * rate), fade = (int)(0.01 * rate);
    for (double hz : {77.78, 311.13, 1244.5, 4978.0})
        for (int i = 0; i < toneLength; ++i)
        {
            const int edge = std::min(i, toneLength - i);
            const double gain = edge < fade ? 0.5 - 0.5 * std::cos(M_PI * edge / fade) : 1.0;
            const auto x = (float)(gain * std::sin(2.0 * M_PI * hz * i / rate));
            in.push_back({x, x});
        }
    return in;
}

float peakOf(const std::vector<StereoFrame>& v, size_t from, size_t to)
{
    float p = 0.0f;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        p = std::max({p, std::fabs(v[i].left), std::fabs(v[i].right)});
    return p;
}

class EffectPeakGain : public RowFixture, public ::testing::WithParamInterface<TypeGain>
{
protected:
    // The row of n copies of the type at defaults, faded in; then the input and a silent tail through it,
    // with the parameter pass every 100 samples as the processor runs it.
    static std::vector<StereoFrame> render(int type, int n, const std::vector<StereoFrame>& input,
                                           double tail)
    {
        row().clearRow();
        flush();
        for (int c = 0; c < n; ++c)
            row().addEffectOfType(type);
        flush();
        run((int)(0.3 * rate), {});
        auto io = input;
        io.resize(input.size() + (size_t)(tail * rate));
        for (size_t start = 0; start < io.size(); start += 100)
        {
            row().updateProcessingList();
            row().updateEffectParameters();
            for (size_t i = start; i < std::min(io.size(), start + 100); ++i)
                io[i] = row().processStereo(io[i], 0.0f);
            row().endBlock();
        }
        return io;
    }
};

std::string typeName(const ::testing::TestParamInfo<TypeGain>& info)
{
    return EffectTypeTable::find(info.param.type).id;
}
} // namespace

TEST_P(EffectPeakGain, OneCopyMatchesItsGoldenAndRowsNeitherMultiplyNorSwell)
{
    const auto& c = GetParam();
    const auto input = fullScaleInput();
    const bool reverb = EffectTypeTable::find(c.type).category == 7;
    const double tail = reverb ? reverbTailSeconds : tailSeconds;
    const size_t end = input.size(), window = (size_t)(windowSeconds * rate);

    const auto one = render(c.type, 1, input, tailSeconds);
    EXPECT_NEAR(peakOf(one, 0, end), c.peak, c.tolerance * c.peak) << "one copy's peak gain";

    for (int n : {2, 4, 16})
    {
        SCOPED_TRACE(testing::Message() << n << " copies");
        const auto out = render(c.type, n, input, tail);
        for (const auto& f : out)
            ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
        EXPECT_LT(peakOf(out, 0, out.size()), rowCeiling);
        // The level over the input's last second; after it no window of the tail swells above that, and by
        // the end of the tail the row has fallen at least 6 dB from its loudest window. In a row of reverbs
        // each copy still takes in the tails of those before it, so the row's tail may rise for a while:
        // its loudest window comes within reverbRiseSeconds of the input's end.
        const float atEnd = peakOf(out, end - (size_t)rate, end);
        float swell = 0.0f;
        size_t loudestWindow = end;
        for (size_t s = end; s + window <= out.size(); s += window)
            if (const float p = peakOf(out, s, s + window); p > swell)
            {
                swell = p;
                loudestWindow = s;
            }
        if (reverb)
            EXPECT_LE((double)(loudestWindow - end) / rate, reverbRiseSeconds) << "the tail keeps growing";
        else
            EXPECT_LE(swell, std::max(windowJitter * atEnd, quietFloor))
                << "the tail swells after the input ends";
        EXPECT_LE(peakOf(out, out.size() - window, out.size()), 0.5f * swell) << "the tail does not die away";
    }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, EffectPeakGain, ::testing::ValuesIn(table()), typeName);

TEST(EffectPeakGainTable, HoldsEveryTypeOnce)
{
    std::vector<int> types;
    for (const auto& g : table())
        types.push_back(g.type);
    ASSERT_EQ(types.size(), (size_t)EffectTypeTable::numTypes);
    for (int n = 1; n <= EffectTypeTable::numTypes; ++n)
        EXPECT_EQ(types[(size_t)(n - 1)], n);
}

// The row's effects share one headroom: a default delay (dry and echo whole, a reach of 2) keeps 0.95 of its
// level, every copy after it halves its own, and when the first is switched off the next has 0.95 again. A
// constant input shows each copy's scale alone: the delays pass no echo of it, only a residue without a mean
// (the loop's single-precision high-pass, holding a large state for it, lets small bursts through that the
// DC blocker after the line centres). So the level is the mean over half a second, five periods of the read
// windows, taken once each copy's echoes of the row's changes have passed.
TEST_F(RowFixture, EffectsThatAddUpShareTheRowsHeadroom)
{
    const int instantDelay = 2;
    const StereoFrame constant{0.5f, 0.5f};
    const auto settle = [&]
    {
        run((int)(2.0 * rate), constant);
        const int n = (int)(0.5 * rate);
        row().updateProcessingList();
        row().updateEffectParameters();
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += row().processStereo(constant, 0.0f).left;
        row().endBlock();
        return (float)(sum / n);
    };
    for (int copies : {1, 2, 4})
    {
        row().clearRow();
        // The removed copies finish their fade and leave, however long the message thread took.
        run((int)(0.25 * rate), constant);
        flush();
        for (int c = 0; c < copies; ++c)
            row().addEffectOfType(instantDelay);
        flush();
        EXPECT_NEAR(settle(), 0.5f * 0.95f * std::pow(0.5f, (float)(copies - 1)), 1e-3f)
            << copies << " copies";
    }
    row().getFrame(0)->getController().getPowerButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_NEAR(settle(), 0.5f * 0.95f * 0.25f, 1e-3f) << "the first off: the next takes its place";
}

// Effects reset while the host is stopped (a state loaded before playback) settle at their share of the
// headroom at once: the first samples after it come out at the level the row holds from then on.
TEST_F(RowFixture, EffectsResetWhileStoppedStartAtTheirShareOfTheHeadroom)
{
    const int instantDelay = 2;
    row().clearRow();
    flush();
    for (int c = 0; c < 3; ++c)
        row().addEffectOfType(instantDelay);
    flush();
    for (int c = 0; c < 3; ++c)
        effectAt(c)->requestReset();
    row().performRequestsWhileStopped();
    const float first = run(1, {0.5f, 0.5f}).left;
    EXPECT_NEAR(first, 0.5f * 0.95f * 0.25f, 1e-4f) << "no glide down from a larger gain";
}
