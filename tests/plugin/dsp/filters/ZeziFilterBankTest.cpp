/*
 * Measures the filter bank's frequency responses and reads its filters' fields to check what a
 * type, a setting, a fade or an inversion does to them. A helper settles a bank at given settings,
 * and a second one wraps it in a frame function that updates the active filter's coefficients and
 * then processes, as a voice does. Tests pass that function to the gain measurements of
 * filtertest, or feed it noise and compare the output sample by sample, often with a twin bank of
 * the same history. Filter state lives in the bank and not in the wrapper, so a test that needs a
 * fresh start builds a new bank.
 */
#include "plugin/dsp/FilterTestSupport.h"
#include "dsp/filters/ZeziFilterBank.h"
#include "gam/Domain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace
{

using filtertest::gainDb;

constexpr double rates[] = {44100.0, 48000.0};

// Configures a bank as a voice does, then one coefficient update and one frame per call.
std::unique_ptr<ZeziFilterBank> makeBank(gam::Domain& d, int type, float cutoff = 1000.0f,
                                         float resonance = 1.0f)
{
    auto bank = std::make_unique<ZeziFilterBank>();
    bank->setDomain(d);
    bank->setCutoff(cutoff);
    bank->setResonance(resonance);
    bank->setDrive(0.5f);
    bank->setFilterType(type);
    // Comes after the setters, since reset is what brings the coefficients to the settings at
    // once; without it the first frames could still be gliding towards them.
    bank->reset();
    return bank;
}

// The returned function holds only a reference, so the bank must outlive it. It has no state of
// its own: wrapping the same bank again for each frame, as several tests do, continues the same
// signal.
std::function<StereoFrame(StereoFrame)> voiceRun(ZeziFilterBank& bank)
{
    return [&bank](StereoFrame in)
    {
        // A faded-out bank gets no coefficient update, so its smoothers stand still along with its
        // filter states.
        if (bank.enabled)
            bank.activeFilter->updateCoefficients();
        return bank.processStereo(in);
    };
}

// One gain measurement of one type at one frequency; a type takes two or three rows. Both bounds
// are inclusive. In the stop-band rows minDb lies far below what is expected, so there maxDb is
// the bound that decides.
struct ResponseFact
{
    int type;
    double frequency;
    double minDb, maxDb;
};

// Cutoff 1 kHz, lowest resonance, small signal: where each type passes and where it stops.
constexpr ResponseFact responseFacts[] = {
    {0, 100.0, -0.3, 0.3},       {0, 10000.0, -99.0, -35.0}, // LP12
    {1, 100.0, -99.0, -35.0},    {1, 10000.0, -0.3, 0.3},    // HP12
    {2, 1000.0, -0.1, 0.1},      {2, 100.0, -99.0, -19.0},
    {2, 10000.0, -99.0, -19.0},                               // BP12, unity centre
    {3, 100.0, -0.3, 0.3},       {3, 10000.0, -99.0, -40.0},  // MS LP
    {4, 100.0, -21.0, -19.0},    {4, 10000.0, -0.3, 0.3},     // MS HP, one pole at low resonance
    {5, 30.0, -1.0, 0.0},        {5, 10000.0, -200.0, -90.0}, // Acid LP
    {6, 100.0, -0.3, 0.3},       {6, 10000.0, -99.0, -40.0},  // Ladder LP12
    {7, 100.0, -0.3, 0.3},       {7, 10000.0, -200.0, -80.0}, // Ladder LP24
    {8, 100.0, -99.0, -40.0},    {8, 10000.0, -0.3, 0.3},     // Ladder HP12
    {9, 100.0, -200.0, -80.0},   {9, 10000.0, -0.3, 0.3},     // Ladder HP24
    {10, 1000.0, -0.1, 0.1},     {10, 100.0, -99.0, -13.0},
    {10, 10000.0, -99.0, -13.0}, // Ladder BP12
    {11, 1000.0, -0.1, 0.1},     {11, 100.0, -99.0, -26.0},
    {11, 10000.0, -99.0, -26.0},                              // Ladder BP24
    {12, 100.0, -0.3, 0.3},      {12, 10000.0, -99.0, -40.0}, // SVF LP12
    {13, 100.0, -99.0, -40.0},   {13, 10000.0, -0.3, 0.3},    // SVF HP
    {14, 1000.0, -6.2, -5.8},    {14, 100.0, -99.0, -19.0},
    {14, 10000.0, -99.0, -19.0}, // SVF BP, centre gain q = 0.5
};

TEST(ZeziFilterBank, EveryTypeHasItsResponseOnBothChannels)
{
    for (double rate : rates)
        for (const auto& fact : responseFacts)
        {
            // Domain and bank are new for each row, so no ringing from the previous frequency
            // reaches the measurement.
            gam::Domain d(rate);
            auto bank = makeBank(d, fact.type);
            const auto [left, right] = filtertest::stereoGainDb(voiceRun(*bank), rate, fact.frequency);
            EXPECT_GE(left, fact.minDb)
                << "type " << fact.type << " at " << fact.frequency << " Hz, " << rate;
            EXPECT_LE(left, fact.maxDb)
                << "type " << fact.type << " at " << fact.frequency << " Hz, " << rate;
            // Tolerances here are in dB: 0.001 dB is about 0.01 % of the amplitude.
            EXPECT_NEAR(right, left, 1e-3) << "type " << fact.type;

            // The mono path has the same response.
            auto mono = makeBank(d, fact.type);
            const double m = gainDb(
                [&](float x)
                {
                    // processMono is called directly, without voiceRun, so the update before each
                    // sample has to be made here.
                    mono->activeFilter->updateCoefficients();
                    return mono->processMono(x);
                },
                rate, fact.frequency);
            EXPECT_NEAR(m, left, 1e-3) << "type " << fact.type;
        }
}

TEST(ZeziFilterBank, TypesSelectTheirOwnFilterAndMode)
{
    gam::Domain d(44100.0);
    ZeziFilterBank bank;
    bank.setDomain(d);
    // Indexed by type: the types share five filter objects, so the pointer alone does not tell
    // types 6 to 11 apart, for example. The mode checks in the loop do that.
    const QMVantrelBase* expected[] = {&bank.vantrelizedBiquad,
                                       &bank.vantrelizedBiquad,
                                       &bank.vantrelizedBiquad,
                                       &bank.korg35,
                                       &bank.korg35,
                                       &bank.tb,
                                       &bank.moog,
                                       &bank.moog,
                                       &bank.moog,
                                       &bank.moog,
                                       &bank.moog,
                                       &bank.moog,
                                       &bank.sem,
                                       &bank.sem,
                                       &bank.sem};
    // The ladder's own mode numbers in the order of types 6 to 11. Type 9 reads index 3 and so
    // expects mode 4.
    const int moogModes[] = {1, 0, 5, 4, 3, 2};
    // The same for types 12 to 14: type 13 reads index 1 and expects mode 2.
    const int semModes[] = {0, 2, 1};
    // Each type once, out of order, so that a selection cannot pass by following on from its
    // neighbour. The end, 6, 11, 8, stays on the ladder, where the mode must change although the
    // active filter does not.
    for (int type : {14, 3, 9, 0, 5, 12, 1, 7, 4, 10, 13, 2, 6, 11, 8})
    {
        bank.setFilterType(type);
        EXPECT_EQ(bank.getFilterType(), type);
        EXPECT_EQ(bank.activeFilter, expected[type]) << type;
        if (type <= 2)
        {
            // The cast ties types 0 to 2 to the numeric values of gam::FilterType; renumbering
            // either side breaks this.
            EXPECT_EQ(bank.vantrelizedBiquad.biquad.type(), static_cast<gam::FilterType>(type));
        }
        else if (type <= 4)
        {
            EXPECT_EQ(bank.korg35.lowPassMode, type == 3);
        }
        else if (type >= 6 && type <= 11)
        {
            EXPECT_EQ(bank.moog.mode, moogModes[type - 6]);
        }
        else if (type >= 12)
        {
            EXPECT_EQ(bank.sem.mode, semModes[type - 12]);
        }
    }
}

TEST(ZeziFilterBank, OutOfRangeTypesActAsLowPassAndAreStored)
{
    gam::Domain d(48000.0);
    for (int type : {15, 99, -1})
    {
        // Starts from the ladder's 24 dB high-pass, which passes 10 kHz almost unchanged. If the
        // fallback left it active, the level check below would fail as well as the pointer check.
        auto bank = makeBank(d, 9);
        bank->setFilterType(type);
        // The number is kept as given, not replaced by the type it acts as.
        EXPECT_EQ(bank->getFilterType(), type);
        EXPECT_EQ(bank->activeFilter, &bank->vantrelizedBiquad);
        EXPECT_EQ(bank->vantrelizedBiquad.biquad.type(), gam::LOW_PASS);
        const auto [left, right] = filtertest::stereoGainDb(voiceRun(*bank), 48000.0, 10000.0);
        EXPECT_LT(left, -35.0);
    }
}

// Sets the same type again in the middle of a signal: nothing resets, so the
// output is identical to a bank that was left alone.
TEST(ZeziFilterBank, SettingTheSameTypeAgainChangesNothing)
{
    // One type for each of the five filters.
    for (int type : {0, 3, 5, 7, 13})
    {
        gam::Domain d(44100.0);
        // At resonance 6 the filters ring, so a cleared state in one of the twins would show in
        // the next samples.
        auto a = makeBank(d, type, 800.0f, 6.0f);
        auto b = makeBank(d, type, 800.0f, 6.0f);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (int i = 0; i < 4000; ++i)
        {
            if (i == 1000)
                b->setFilterType(type);
            const StereoFrame in{noise(rng), noise(rng)};
            const StereoFrame ya = voiceRun(*a)(in);
            const StereoFrame yb = voiceRun(*b)(in);
            ASSERT_EQ(ya, yb) << "type " << type << " sample " << i;
        }
    }
}

TEST(ZeziFilterBank, FadedOutBankPassesInputBitForBitAndFreezesTheFilter)
{
    gam::Domain d(44100.0);
    auto bank = makeBank(d, 7, 500.0f, 8.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i)
        voiceRun (*bank)({noise(rng), noise(rng)});

    bank->enableFader.switchTo(0.0f);
    bool reachedDry = false;
    // 451 frames, a little over 10 ms at 44.1 kHz, within which the fade has to be complete.
    for (int i = 0; i < 441 + 10; ++i)
    {
        const StereoFrame in{noise(rng), noise(rng)};
        const StereoFrame out = voiceRun(*bank)(in);
        // Overwritten on each frame, so only the last one counts; a chance match during the fade
        // proves nothing.
        reachedDry = out == in;
    }
    ASSERT_TRUE(reachedDry);

    // Taken once the bank is dry. If the ladder still ran unheard, the noise below would move this
    // state.
    const float frozen = bank->moog.stage4.z1L;
    const float drive = bank->moog.driveSmoother.current;
    for (int i = 0; i < 2000; ++i)
    {
        const StereoFrame in{noise(rng), noise(rng)};
        ASSERT_EQ(bank->processStereo(in), in);
        ASSERT_EQ(bank->processMono(in.left), in.left);
    }
    EXPECT_EQ(bank->moog.stage4.z1L, frozen);
    EXPECT_EQ(bank->moog.driveSmoother.current, drive);
}

TEST(ZeziFilterBank, InvertGivesTheInputMinusTheFilteredSignal)
{
    for (int type : {0, 7, 12})
    {
        gam::Domain d(48000.0);
        auto plain = makeBank(d, type);
        auto inverted = makeBank(d, type);
        inverted->invert = true;
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (int i = 0; i < 2000; ++i)
        {
            const StereoFrame in{noise(rng), noise(rng)};
            const StereoFrame y = voiceRun(*plain)(in);
            const StereoFrame yi = voiceRun(*inverted)(in);
            // Exact equality holds because both banks have seen the same input, so y is the very
            // value the inverted bank subtracts.
            ASSERT_EQ(yi.left, in.left - y.left);
            ASSERT_EQ(yi.right, in.right - y.right);
        }
        // Low-pass at Q 1 inverted: 1 - 1 / (s^2 + s + 1) = (s^2 + s) / (s^2 + s + 1).
        if (type == 0)
        {
            const auto complement = [](double f)
            {
                // Frequency relative to the cutoff after the bilinear transform, which maps f to
                // tan(pi f / rate). At 1 kHz w is 1; at 15 kHz it is about 22.8, not 15.
                const double w =
                    std::tan(filtertest::pi * f / 48000.0) / std::tan(filtertest::pi * 1000.0 / 48000.0);
                // With s = jw the numerator's magnitude is w * sqrt(1 + w^2) and the denominator's
                // is hypot(1 - w^2, w). At the cutoff that gives sqrt(2), or +3 dB: the phase
                // shift makes the difference louder than the input. At 50 Hz it gives about -26
                // dB.
                return filtertest::toDb(w * std::sqrt(1.0 + w * w) / std::hypot(1.0 - w * w, w));
            };
            for (double f : {50.0, 1000.0, 15000.0})
                EXPECT_NEAR(filtertest::stereoGainDb(voiceRun(*inverted), 48000.0, f).first, complement(f),
                            0.02);
        }
    }
}

TEST(ZeziFilterBank, LadderModeChangeRecomputesWeightsAndClearsTheLadder)
{
    gam::Domain d(44100.0);
    auto bank = makeBank(d, 7);
    for (int i = 0; i < 500; ++i)
        voiceRun (*bank)({0.3f, 0.3f});
    // Makes sure there is something to clear; otherwise the zero checks after the type change
    // would hold trivially.
    ASSERT_NE(bank->moog.stage1.z1L, 0.0f);

    bank->setFilterType(9);
    EXPECT_EQ(bank->moog.mode, QMVantrelMoogFilter::hp24);
    // The weights of the ladder's input and its four stage outputs. They are the coefficients of
    // (1 - L)^4, where L is one low-pass stage, so four high-passes in series. Their sum, 1 - 4 +
    // 6 - 4 + 1, is 0, which blocks DC.
    EXPECT_EQ(bank->moog.A, 1.0);
    EXPECT_EQ(bank->moog.B, -4.0);
    EXPECT_EQ(bank->moog.C, 6.0);
    EXPECT_EQ(bank->moog.D, -4.0);
    EXPECT_EQ(bank->moog.E, 1.0);
    // Types 7 and 9 use the same ladder object, so without a clear the low-pass's charge would
    // sound through the new weights.
    EXPECT_EQ(bank->moog.stage1.z1L, 0.0f);
    EXPECT_EQ(bank->moog.stage4.z1R, 0.0f);
    EXPECT_LT(filtertest::stereoGainDb(voiceRun(*bank), 44100.0, 100.0).first, -70.0);
}

TEST(ZeziFilterBank, ResonanceAndDriveReachEveryFilterAtOnce)
{
    gam::Domain d(44100.0);
    auto bank = makeBank(d, 0);
    // The bank runs type 0, so these filters are idle. Their coefficients must still follow a
    // resonance change, without waiting for a selection or an update.
    const double moogAlpha0 = bank->moog.alpha0;
    const float korgAlpha0 = bank->korg35.alpha0;
    const double semRho = bank->sem.rho;

    bank->setResonance(5.0f);
    EXPECT_NEAR(bank->vantrelizedBiquad.biquad.res(), 5.0, 1e-12);
    EXPECT_NE(bank->moog.alpha0, moogAlpha0);
    EXPECT_NE(bank->korg35.alpha0, korgAlpha0);
    EXPECT_NE(bank->sem.rho, semRho);
    EXPECT_NEAR(bank->tb.k, 5.2, 1e-12);

    bank->setDrive(0.3f);
    // The filters get twice the bank's drive: 0.3 becomes 0.6, and makeBank's 0.5 becomes 1. The
    // smoother's target is checked, since its current value may still be gliding.
    for (const QMVantrelBase* f : std::initializer_list<const QMVantrelBase*>{
             &bank->vantrelizedBiquad, &bank->korg35, &bank->tb, &bank->moog, &bank->sem})
        EXPECT_FLOAT_EQ(f->driveSmoother.target, 0.6f);

    bank->setDriveOn(false);
    for (const QMVantrelBase* f : std::initializer_list<const QMVantrelBase*>{
             &bank->vantrelizedBiquad, &bank->korg35, &bank->tb, &bank->moog, &bank->sem})
        EXPECT_FALSE(f->driveOn);
}

// A type change resets the new filter: its cutoff starts at the set value
// instead of sweeping down from where its smoother stood.
TEST(ZeziFilterBank, TypeChangeStartsTheNewFilterSettled)
{
    for (double rate : rates)
        for (int type = 1; type < ZeziFilterBank::numTypes; ++type)
        {
            // Leaves types 3, 5, 6, 7 and 12. The test needs a type that stops 8 kHz at a 200 Hz
            // cutoff, which high-passes do not.
            if (type == 1 || type == 2 || type == 4 || (type >= 8 && type <= 11) || type >= 13)
                continue; // low-pass types only
            gam::Domain d(rate);
            auto bank = makeBank(d, 0, 10000.0f);
            // Only the active filter glides; the others hold 10 kHz until selected.
            bank->setCutoff(200.0f);
            // Silence lets the active biquad glide down to 200 Hz, while the filter about to be
            // selected still stands at 10 kHz.
            for (int i = 0; i < 1000; ++i)
                voiceRun (*bank)({0.0f, 0.0f});
            bank->setFilterType(type);
            // Holds the loudest left sample from frame 20 on; the first 20 frames, where the tone
            // sets in, are not counted.
            double energy = 0.0;
            for (int i = 0; i < 200; ++i)
            {
                // 8 kHz lies under the old cutoff and far over the new one: a filter sweeping down
                // from 10 kHz would let the tone through at first.
                const float x = 0.5f * float(std::sin(2.0 * filtertest::pi * 8000.0 * i / rate));
                const StereoFrame y = voiceRun(*bank)({x, x});
                if (i >= 20)
                    energy = std::max(energy, double(std::fabs(y.left)));
            }
            EXPECT_LT(energy, 0.5 * 0.02) << "type " << type; // at least 34 dB down from the first samples on
        }
}

// A display bank never updates per sample: reset leaves the coefficients at the settings.
TEST(ZeziFilterBank, ResetAloneSetsTheCoefficientsForTheDisplay)
{
    gam::Domain d(44100.0);
    ZeziFilterBank bank;
    bank.setDomain(d);
    bank.setDriveOn(true);
    bank.setCutoff(1000.0f);
    bank.setResonance(1.0f);
    bank.setFilterType(7);
    bank.setDrive(0.5f);
    bank.reset();
    // Runs without any coefficient update, unlike voiceRun, so the stop-band level rests on reset
    // alone. The bound is the one type 7 has in the table of responses.
    EXPECT_LT(gainDb([&](float x) { return bank.processMono(x); }, 44100.0, 10000.0), -80.0);
}

// Types, cutoffs, resonance, drive, invert and enable all automated at random
// with loud input, then silence: every sample finite and bounded, no denormal
// in the tail, and the tail dies out.
TEST(ZeziFilterBank, RandomAutomationStressThenSilence)
{
    // The fixed seed lets a failure repeat. The generator runs on from one rate to the next, so
    // taking out or reordering a rate changes the sequence the later ones get.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> uni(0.0f, 1.0f);
    for (double rate : {44100.0, 48000.0, 384000.0})
    {
        gam::Domain d(rate);
        auto bank = makeBank(d, 0);
        for (int i = 0; i < 200000; ++i)
        {
            if (i % 97 == 0)
            {
                // Gives 0 to 15, so the first number past the last type is drawn too and acts as
                // the low-pass.
                bank->setFilterType(int(uni(rng) * 16.0f));
                // Three draws in ten take an end of the range, 20 Hz or 20 kHz. The others are
                // spread evenly in octaves: a draw of 0.5 gives 20 * sqrt(1000), about 632 Hz.
                bank->setCutoff(uni(rng) < 0.3f ? (uni(rng) < 0.5f ? 20.0f : 20000.0f)
                                                : 20.0f * std::pow(1000.0f, uni(rng)));
                bank->setResonance(uni(rng) < 0.3f ? 11.0f : 1.0f + 10.0f * uni(rng));
                bank->setDrive(uni(rng) < 0.2f ? 1.0f : uni(rng));
                bank->setDriveOn(uni(rng) < 0.7f);
                bank->invert = uni(rng) < 0.2f;
                bank->enableFader.switchTo(uni(rng) < 0.1f ? 0.0f : 1.0f);
            }
            // Spans -4 to 4, about 12 dB over full scale; the right channel gets it negated, so
            // the channels differ.
            const float x = (uni(rng) * 2.0f - 1.0f) * 4.0f;
            const StereoFrame y = voiceRun(*bank)({x, -x});
            ASSERT_TRUE(filtertest::isClean(y.left) && filtertest::isClean(y.right)) << rate << " at " << i;
            // A guard against a runaway filter, not a level specification: it lies 48 dB over the
            // largest input.
            ASSERT_LT(std::fabs(y.left), 1.0e3f) << rate << " at " << i << " type " << bank->getFilterType();
        }
        // Low resonance and a middle cutoff let the ring die out within the second that follows.
        // Type, drive, inversion and fade stay as the automation left them.
        bank->setResonance(1.0f);
        bank->setCutoff(1000.0f);
        float tail = 1.0f;
        for (int i = 0; i < int(rate); ++i)
        {
            const StereoFrame y = voiceRun(*bank)({0.0f, 0.0f});
            ASSERT_TRUE(filtertest::isClean(y.left) && filtertest::isClean(y.right))
                << rate << " silent at " << i;
            // Only the last frame's value survives the loop.
            tail = std::fabs(y.left) + std::fabs(y.right);
        }
        // Exactly zero, not merely small: a decaying state has to be flushed in the end, or it
        // would creep through the denormal range.
        EXPECT_EQ(tail, 0.0f) << rate;
    }
}

} // namespace
