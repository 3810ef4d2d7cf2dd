#include "plugin/dsp/DspTestSupport.h"
#include "dsp/filters/QMResonatorBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{

constexpr double rate = 44100.0;

// Tunes resonator i as the owner does: delay 1 / f on both sides, feedback from the decay time.
void tune(QMResonatorBank& bank, size_t i, double hz, double decaySeconds)
{
    const double delay = 1.0 / hz;
    const float fb = float(std::copysign(std::pow(0.001, delay / std::fabs(decaySeconds)), decaySeconds));
    for (auto* comb : {&bank.leftResonators[i], &bank.rightResonators[i]})
    {
        comb->delay(delay);
        comb->fbk(fb);
    }
}

std::vector<float> impulseResponse(QMResonatorBank& bank, int length)
{
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
        out.push_back(bank.processMono(n == 0 ? 1.0f : 0.0f));
    return out;
}

// Magnitude of the component at f Hz in y[from, from + count).
double magnitudeAt(const std::vector<float>& y, double f, size_t from, size_t count)
{
    std::complex<double> acc = 0.0;
    for (size_t n = from; n < from + count; ++n)
        acc += double(y[n]) * std::exp(std::complex<double>(0.0, -2.0 * M_PI * f * double(n) / rate));
    return std::abs(acc);
}

// The frequency in [lo, hi] (1 Hz steps) where the response is loudest.
double loudestFrequency(const std::vector<float>& y, double lo, double hi)
{
    double best = lo, bestMagnitude = -1.0;
    for (double f = lo; f <= hi; f += 1.0)
    {
        const double m = magnitudeAt(y, f, 0, y.size());
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    return best;
}

TEST(QMResonatorBank, RingsAtItsFrequencyAndFallsSixtyDecibelsOverTheDecayTime)
{
    gam::Domain d(rate);
    struct Case
    {
        double hz, decay, expectedPitch;
    };
    // A negative decay flips the feedback: the comb rings an octave down.
    const Case cases[] = {{440.0, 1.0, 440.0}, {261.6, 0.5, 261.6}, {880.0, -1.0, 440.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hz);
        auto bank = std::make_unique<QMResonatorBank>(1);
        bank->setDomain(d);
        bank->reset();
        tune(*bank, 0, c.hz, c.decay);
        const auto y = impulseResponse(*bank, int(rate * (std::fabs(c.decay) + 0.2)));
        EXPECT_NEAR(loudestFrequency(std::vector<float>(y.begin(), y.begin() + 22050), c.expectedPitch - 30,
                                     c.expectedPitch + 30),
                    c.expectedPitch, 1.0);
        // The fall of the fundamental. The linear read of a fractional delay damps a little
        // on every pass (about 1 dB over the run at 440 Hz), the overtones much more.
        const size_t window = size_t(0.1 * rate);
        const size_t later = size_t(std::fabs(c.decay) * rate);
        const double fall = 20.0 * std::log10(magnitudeAt(y, c.expectedPitch, later, window) /
                                              magnitudeAt(y, c.expectedPitch, 0, window));
        EXPECT_NEAR(fall, -60.5, 1.5);
    }
}

TEST(QMResonatorBank, AToneOnItsPitchComesOutAtItsOwnLevelWhateverTheDecay)
{
    // The comb's gain on its pitch, 1 / (1 - feedback), was 46 (+33 dB) at the effect's defaults: banks in
    // series multiplied it. The input is scaled by 1 - |feedback|, so the ring keeps its length and the
    // peak is 1, a little under where the fractional delay's linear read damps the loop.
    gam::Domain d(rate);
    struct Case
    {
        double hz, decay;
    };
    const Case cases[] = {{311.13, 1.01}, {49.0, 2.01}, {1975.5, 2.01}, {440.0, 0.05}, {440.0, -1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, " << c.decay << " s");
        auto bank = std::make_unique<QMResonatorBank>(1);
        bank->setDomain(d);
        bank->reset();
        tune(*bank, 0, c.hz, c.decay);
        // A negative feedback rings at half the comb's frequency.
        const double f = c.decay < 0.0 ? c.hz / 2.0 : c.hz;
        const int settle = int(rate * 6.0 * std::fabs(c.decay)) + int(rate);
        float peak = 0.0f;
        for (int n = 0; n < settle + int(rate * 0.2); ++n)
        {
            const float y = bank->processMono(float(std::sin(2.0 * M_PI * f * n / rate)));
            if (n >= settle)
                peak = std::max(peak, std::fabs(y));
        }
        EXPECT_LE(peak, 1.0f);
        EXPECT_GT(peak, 0.85f);
    }
}

TEST(QMResonatorBank, EqualResonatorsSumToOneAndMonoLeavesTheRightCombsAlone)
{
    gam::Domain d(rate);
    auto one = std::make_unique<QMResonatorBank>(1);
    auto four = std::make_unique<QMResonatorBank>(4);
    EXPECT_EQ(four->outputScale, 0.25);
    for (auto* b : {one.get(), four.get()})
    {
        b->setDomain(d);
        b->reset();
        for (size_t i = 0; i < size_t(b->getCount()); ++i)
            tune(*b, i, 300.0, 0.8);
    }
    const auto rightPhase = four->rightResonators[2].phase();
    for (int n = 0; n < 5000; ++n)
    {
        const float x = n < 50 ? 1.0f : 0.0f;
        EXPECT_NEAR(four->processMono(x), one->processMono(x), 1e-6f) << n;
    }
    EXPECT_EQ(four->rightResonators[2].phase(), rightPhase);
}

TEST(QMResonatorBank, GainsRiseOverTenMillisecondsAndStepTwicePerStereoFrame)
{
    gam::Domain d(rate);
    auto mono = std::make_unique<QMResonatorBank>(2);
    auto stereo = std::make_unique<QMResonatorBank>(2);
    mono->setDomain(d);
    stereo->setDomain(d);
    for (int n = 0; n < 100; ++n)
    {
        mono->processMono(0.0f);
        stereo->processStereo({});
    }
    EXPECT_NEAR(mono->gainSmoothers[0].current, 1.0f - std::pow(0.01f, 100.0f / 441.0f), 1e-4f);
    EXPECT_NEAR(stereo->gainSmoothers[0].current, 1.0f - std::pow(0.01f, 200.0f / 441.0f), 1e-4f);
}

TEST(QMResonatorBank, ClearedCombsReadNothingOldEvenWhenRetunedLonger)
{
    gam::Domain d(rate);
    auto used = std::make_unique<QMResonatorBank>(2);
    auto fresh = std::make_unique<QMResonatorBank>(2);
    for (auto* b : {used.get(), fresh.get()})
    {
        b->setDomain(d);
        b->reset();
        tune(*b, 0, 2000.0, 0.3);
        tune(*b, 1, 3000.0, 0.3);
    }
    for (int n = 0; n < 3 * int(rate); ++n)
        used->processStereo({std::sin(0.01f * float(n)), std::cos(0.02f * float(n))});
    used->clear();
    for (int n = 0; n < 4 * int(rate); ++n)
    {
        // Retune now and then, down to 0.4 Hz: the longest reads reach the whole ring.
        if (n % 20000 == 0)
            for (auto* b : {used.get(), fresh.get()})
                tune(*b, size_t(n / 20000 % 2), n % 40000 == 0 ? 0.4 : 50.0 + n / 1000, 0.5);
        const StereoFrame x{n % 5000 < 10 ? 1.0f : 0.0f, 0.0f};
        const StereoFrame a = used->processStereo(x), b = fresh->processStereo(x);
        ASSERT_EQ(a, b) << n;
    }
}

} // namespace
