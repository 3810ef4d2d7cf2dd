// The filters' resonance saturates: at full resonance no input drives a type past +12 dBFS, while a quiet
// signal rings exactly as the linear filter did.
#include "plugin/dsp/FilterTestSupport.h"
#include "dsp/filters/FilterMath.h"
#include "dsp/filters/LadderVoiceLanes.h"
#include "dsp/filters/QMVantrelMoogFilter.h"
#include "dsp/filters/ZeziFilterBank.h"
#include "gam/Domain.h"
#include "synth/ClassicUnisonLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>

namespace
{

constexpr float ceiling = 3.9810717f; // +12 dBFS
constexpr float fullResonance = 11.0f;

std::unique_ptr<ZeziFilterBank> fullResonanceBank(gam::Domain& d, int type, float cutoff, bool drive)
{
    auto bank = std::make_unique<ZeziFilterBank>();
    bank->setDomain(d);
    bank->setCutoff(cutoff);
    bank->setResonance(fullResonance);
    bank->setDrive(0.5f);
    bank->setFilterType(type);
    bank->setDriveOn(drive);
    bank->reset();
    return bank;
}

// The loudest output of `seconds` of the signal through the bank, run as a voice runs it.
template <class Signal> float loudest(ZeziFilterBank& bank, double rate, double seconds, Signal signal)
{
    float peak = 0.0f;
    const auto n = static_cast<long>(seconds * rate);
    for (long i = 0; i < n; ++i)
    {
        const float x = signal(i);
        bank.updateCoefficients();
        const auto y = bank.processStereo({x, x});
        if (!std::isfinite(y.left))
            return INFINITY;
        peak = std::max(peak, std::fabs(y.left));
    }
    return peak;
}

float sineAt(double f, double rate, long i, float amplitude = 1.0f)
{
    return amplitude * static_cast<float>(std::sin(2.0 * filtertest::pi * f * double(i) / rate));
}

} // namespace

// Full-scale sines on and around the cutoff (where the resonance takes them), and full-scale white noise, at
// the rates a voice runs (44.1 kHz, twice 48 kHz, eight times 44.1 kHz), with the drive on and off.
TEST(ResonanceCeiling, EveryTypeAtFullResonanceStaysUnderTwelveDecibels)
{
    for (const double rate : {44100.0, 96000.0, 352800.0})
    {
        gam::Domain d(rate);
        for (int type = 0; type < ZeziFilterBank::numTypes; ++type)
            for (const bool drive : {false, true})
                for (const float cutoff : {30.0f, 1046.5f, 8000.0f})
                {
                    SCOPED_TRACE(testing::Message()
                                 << "type " << type << (drive ? ", drive on" : ", drive off") << ", cutoff "
                                 << cutoff << " Hz at " << rate << " Hz");
                    for (const double ratio : {0.7, 1.0, 1.3})
                    {
                        const double f = cutoff * ratio;
                        auto bank = fullResonanceBank(d, type, cutoff, drive);
                        const float peak =
                            loudest(*bank, rate, 0.25, [&](long i) { return sineAt(f, rate, i); });
                        EXPECT_LE(peak, ceiling)
                            << "a sine at " << f << " Hz: " << filtertest::toDb(peak) << " dB";
                    }
                    auto bank = fullResonanceBank(d, type, cutoff, drive);
                    std::mt19937 random(7u);
                    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
                    const float peak = loudest(*bank, rate, 0.25, [&](long) { return noise(random); });
                    EXPECT_LE(peak, ceiling) << "noise: " << filtertest::toDb(peak) << " dB";
                }
    }
}

// Each type's gain at its cutoff at full resonance for a sine at -46 dB, as the filters gave it before their
// resonance saturated: the loudest of them, the ladder's band-passes, rings at +0.1 dB, under the knee.
TEST(ResonanceCeiling, AQuietSineAtFullResonanceRingsAsBefore)
{
    constexpr double before[ZeziFilterBank::numTypes] = {20.83, 20.83, 0.00,  20.91, 13.60,
                                                         -4.70, 40.10, 34.08, 40.09, 34.07,
                                                         46.12, 46.12, 27.96, 27.95, 27.96};
    constexpr double rate = 44100.0;
    constexpr float cutoff = 1046.5f;
    gam::Domain d(rate);
    for (int type = 0; type < ZeziFilterBank::numTypes; ++type)
    {
        auto bank = fullResonanceBank(d, type, cutoff, false);
        const double gain = filtertest::gainDb(
            [&](float x)
            {
                bank->updateCoefficients();
                return bank->processStereo({x, x}).left;
            },
            rate, cutoff, 0.005, 1.0);
        EXPECT_NEAR(gain, before[type], 0.01) << "type " << type;
    }
}

// Each type rings as the linear filter does up to the output level where its resonance starts to bend, at a
// low, a middle and a high cutoff: a sine at the cutoff that rings 1 dB under that level keeps the quiet
// sine's gain. The ladder's 24 dB modes and its 12 dB low-pass bend under the knee, since their pass band
// adds to the ring; the diode ladder never rings up to it.
TEST(ResonanceCeiling, ASineAtTheCutoffRingsAsBeforeUpToWhereItsTypeBends)
{
    // The output's level at the cutoff, in dBFS, up to which each type is linear (NAN: out of reach).
    constexpr double knee = 6.02, half = 0.0, threeQuarters = 3.52;
    constexpr double bendsAt[ZeziFilterBank::numTypes] = {
        knee, knee, knee, knee, knee, NAN, threeQuarters, half, knee, half, knee, knee, knee, knee, knee};
    constexpr double rate = 44100.0;
    gam::Domain d(rate);
    for (int type = 0; type < ZeziFilterBank::numTypes; ++type)
        for (const float cutoff : {300.0f, 1046.5f, 12000.0f})
        {
            if (std::isnan(bendsAt[type]))
                continue;
            SCOPED_TRACE(testing::Message() << "type " << type << ", cutoff " << cutoff << " Hz");
            const auto gainAt = [&](double amplitude)
            {
                auto bank = fullResonanceBank(d, type, cutoff, false);
                return filtertest::gainDb(
                    [&](float x)
                    {
                        bank->updateCoefficients();
                        return bank->processStereo({x, x}).left;
                    },
                    rate, cutoff, amplitude, 1.0);
            };
            const double quiet = gainAt(0.005);
            const double amplitude = std::pow(10.0, (bendsAt[type] - 1.0 - quiet) / 20.0);
            // Two full-scale oscillators reach 2.
            if (amplitude > 2.0)
                continue;
            EXPECT_NEAR(gainAt(amplitude), quiet, 0.1)
                << "a sine of " << filtertest::toDb(amplitude) << " dB";
        }
}

// A bass far under the cutoff at +9.5 dBFS (two oscillators and their unison add up to it) passes the
// biquads, the high-passes and the state-variable filter at any resonance as the linear filter passes it:
// their resonance saturates apart from what their zeros cancel or their pass band carries.
TEST(ResonanceCeiling, ALoudBassPassesAsBefore)
{
    constexpr double rate = 44100.0;
    gam::Domain d(rate);
    for (const int type : {0, 1, 2, 4, 8, 9, 12, 13, 14})
        for (const float resonance : {1.0f, 6.0f, fullResonance})
        {
            SCOPED_TRACE(testing::Message() << "type " << type << ", resonance " << resonance);
            const auto gainAt = [&](double amplitude)
            {
                auto bank = fullResonanceBank(d, type, 2000.0f, false);
                bank->setResonance(resonance);
                bank->reset();
                return filtertest::gainDb(
                    [&](float x)
                    {
                        bank->updateCoefficients();
                        return bank->processStereo({x, x}).left;
                    },
                    rate, 100.0, amplitude);
            };
            // Within 1 % of the gain, or 60 dB under the bass where a high-pass all but cancels it.
            const double loud = std::pow(10.0, gainAt(3.0) / 20.0),
                         quiet = std::pow(10.0, gainAt(0.01) / 20.0);
            EXPECT_NEAR(loud, quiet, 0.001 + 0.01 * quiet);
        }
}

namespace
{
// The amplitude of the component at f over the second half of `y`, by correlation over whole periods.
double amplitudeAt(const std::vector<float>& y, double f, double rate)
{
    const auto from = y.size() / 2;
    const auto periods = std::floor(double(y.size() - from) * f / rate);
    const auto span = static_cast<size_t>(periods * rate / f);
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < span; ++n)
        sum += double(y[from + n]) * std::polar(1.0, -2.0 * filtertest::pi * f * double(n) / rate);
    return 2.0 * std::abs(sum) / double(span);
}
} // namespace

// The biquads' states hold no wave but its own recursion's, so a clip there would rasp: the ring is held by
// damping the mode instead. A full-scale sine at the cutoff of the low-pass and the high-pass at Q 11 rings
// near the knee, a sine still: its third harmonic some 28 dB under the fundamental, where a clipped one would
// carry it some 10 dB under.
TEST(ResonanceCeiling, TheBiquadHoldsItsRingWithoutClippingTheWave)
{
    constexpr double rate = 48000.0;
    constexpr double f = 1046.5;
    gam::Domain d(rate);
    for (const int type : {0, 1})
    {
        SCOPED_TRACE(testing::Message() << "type " << type);
        auto bank = fullResonanceBank(d, type, float(f), false);
        std::vector<float> y;
        for (long i = 0; i < static_cast<long>(0.5 * rate); ++i)
        {
            bank->updateCoefficients();
            y.push_back(bank->processStereo({sineAt(f, rate, i), 0.0f}).left);
        }
        const double fundamental = amplitudeAt(y, f, rate);
        EXPECT_GT(fundamental, filtermath::resonanceKnee);
        EXPECT_LT(fundamental, filtermath::resonanceKnee + filtermath::resonanceSpan);
        EXPECT_LT(filtertest::toDb(amplitudeAt(y, 3.0 * f, rate) / fundamental), -20.0);
    }
}

// Up to the knee the curve is the line itself; past it, it rises with a slope that falls from 1 and stays
// under knee + span, without a step.
TEST(ResonanceCeiling, TheSoftCeilingLeavesTheLineOnlyPastItsKnee)
{
    constexpr float knee = 2.0f, span = 0.5f;
    for (const float v : {0.0f, 1.0e-30f, 0.3f, 1.999f, 2.0f})
    {
        EXPECT_EQ(filtermath::softCeiling(v, knee, span), v);
        EXPECT_EQ(filtermath::softCeiling(-v, knee, span), -v);
    }
    float lastV = knee, lastY = knee, lastSlope = 1.0f;
    for (float v = knee * 1.001f; v < 1.0e6f; v *= 1.01f)
    {
        const float y = filtermath::softCeiling(v, knee, span);
        EXPECT_EQ(filtermath::softCeiling(-v, knee, span), -y);
        EXPECT_GE(y, lastY) << v;
        EXPECT_LT(y, knee + span) << v;
        const float slope = (y - lastY) / (v - lastV);
        if (v < 10.0f)
        {
            EXPECT_LE(slope, lastSlope * 1.001f) << v;
        }
        lastV = v;
        lastY = y;
        lastSlope = slope;
    }
    EXPECT_GT(filtermath::softCeiling(1.0e6f, knee, span), knee + 0.99f * span);
    EXPECT_TRUE(std::isnan(filtermath::softCeiling(NAN, knee, span)));
}

// The voices' ladders in vector lanes saturate as the filter does, bit for bit, in every output mode.
TEST(ResonanceCeiling, LadderLanesSaturateAsTheLadderDoes)
{
    if (!LadderVoiceLanes::available())
        GTEST_SKIP() << "this CPU runs no vector form";
    using Form = ClassicUnisonLanes::Form;
    constexpr double rate = 44100.0;
    constexpr int frames = 4096;
    constexpr int modes = 6;
    const auto input = [](int mode, int f)
    {
        return sineAt(1046.5, rate, f) * (mode % 2 == 0 ? 1.0f : 0.3f) + 0.2f * sineAt(97.0, rate, f);
    };
    for (const Form form : {Form::sse4, Form::avx2, Form::avx512})
    {
        if (ClassicUnisonLanes::limitTo(form) != form)
            continue;
        SCOPED_TRACE(static_cast<int>(form));
        gam::Domain d(rate);
        auto lanes = std::make_unique<LadderVoiceLanes>();
        std::array<std::unique_ptr<QMVantrelMoogFilter>, modes> ladders;
        std::array<LadderEvent, modes> events;
        for (int mode = 0; mode < modes; ++mode)
        {
            auto& m = *(ladders[static_cast<size_t>(mode)] = std::make_unique<QMVantrelMoogFilter>());
            m.mode = mode;
            m.driveOn = false;
            m.setDomain(d);
            m.cutoffSmoother.setTarget(1046.5f);
            m.setResonance(fullResonance);
            m.reset();
            events[static_cast<size_t>(mode)] = {0, false, m.coefficients()};
            auto& lane = lanes->lanes[static_cast<size_t>(mode)];
            lane = {&events[static_cast<size_t>(mode)], 1, frames, {}};
            for (int f = 0; f < frames; ++f)
                lanes->input(mode)[f * LadderVoiceLanes::maxLanes] = input(mode, f);
        }
        lanes->run((1u << modes) - 1u);
        for (int mode = 0; mode < modes; ++mode)
        {
            auto& m = *ladders[static_cast<size_t>(mode)];
            float peak = 0.0f;
            for (int f = 0; f < frames; ++f)
            {
                m.updateCoefficients();
                const float y = m.processLeft(input(mode, f));
                peak = std::max(peak, std::fabs(y));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(lanes->output(mode)[f * LadderVoiceLanes::maxLanes]),
                          std::bit_cast<std::uint32_t>(y))
                    << "mode " << mode << ", frame " << f;
            }
            // Linear, the ladder would ring at 50 to 200 times its input.
            EXPECT_LE(peak, ceiling) << "mode " << mode;
            EXPECT_EQ(lanes->lanes[static_cast<size_t>(mode)].state[3], m.state(3)) << "mode " << mode;
        }
    }
    ClassicUnisonLanes::limitTo(Form::avx512);
}
