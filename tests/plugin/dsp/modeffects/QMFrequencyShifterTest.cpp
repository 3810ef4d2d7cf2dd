/*
 * Tests a frequency shifter from its parts to its sound: the coefficients of its Hilbert network,
 * the band limits derived from the shift, the spectrum of shifted sines, and the state after a
 * clear or a long run with strong feedback. magnitudeAt reads a single spectral line by
 * correlating the output with a complex exponential. The tests that run a shifter attach a domain
 * before they set the oscillator frequency.
 */
#include "plugin/dsp/DspTestSupport.h"
#include "dsp/modeffects/QMFrequencyShifter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{

// Magnitude of the component of y at f Hz.
double magnitudeAt(const std::vector<float>& y, double f, double rate)
{
    // A sine of amplitude A at f sums to about A times half the sample count, hence the factor 2 /
    // size below. y must not be empty, or the result is NaN.
    std::complex<double> acc = 0.0;
    for (size_t n = 0; n < y.size(); ++n)
        acc += double(y[n]) * std::exp(std::complex<double>(0.0, -2.0 * M_PI * f * double(n) / rate));
    return 2.0 * std::abs(acc) / double(y.size());
}

TEST(QMFrequencyShifter, HilbertNetworkCoefficients)
{
    QMHilbertNetwork network;
    QMFrequencyShifter::initHilbertNetwork(network);
    const float expected[12] = {-0.999229f, -0.994159f, -0.976435f, -0.908645f, -0.674575f, 0.067913f,
                                -0.997327f, -0.988173f, -0.953356f, -0.824707f, -0.417609f, 0.993736f};
    for (size_t i = 0; i < 12; ++i)
    {
        EXPECT_NEAR(network.stages[i].coefficient, expected[i], 2e-6f) << i;
        EXPECT_EQ(network.stages[i].state, 0.0f);
    }
}

TEST(QMFrequencyShifter, BandLimitsFollowTheShiftAndStayBelowNyquist)
{
    gam::Domain d(48000.0);
    auto fs = std::make_unique<QMFrequencyShifter>();
    fs->setDomain(d);
    struct Case
    {
        float shift, lowPass, highPass;
    };
    const float ceiling = float(48000.0 * 0.4999);
    // The low pass sits at Nyquist minus an upward shift, 24000 - 1000 = 23000, so nothing is
    // moved past Nyquist. The high pass sits at 20 Hz plus a downward shift, 1020, so nothing is
    // moved through zero. Both are held between 20 Hz and the ceiling of 23995.2 Hz, which the 30
    // kHz shifts reach.
    const Case cases[] = {
        {1000.0f, 23000.0f, 20.0f}, {-1000.0f, ceiling, 1020.0f},  {0.0f, ceiling, 20.0f},
        {30000.0f, 20.0f, 20.0f},   {-30000.0f, ceiling, ceiling},
    };
    for (const Case& c : cases)
    {
        fs->oscillator.freq(c.shift);
        fs->updateBandLimits();
        EXPECT_FLOAT_EQ(fs->bandLimits.lowPass.cutoffSmoother.target, c.lowPass) << c.shift;
        EXPECT_FLOAT_EQ(fs->bandLimits.highPass.cutoffSmoother.target, c.highPass) << c.shift;
        EXPECT_LT(fs->bandLimits.lowPass.cutoffSmoother.target, 24000.0f);
    }
}

TEST(QMFrequencyShifter, MovesASineByTheShift)
{
    const double rate = 48000.0;
    gam::Domain d(rate);
    struct Case
    {
        double input, shift;
        double image; // the other sideband, relative: the network's quadrature error at the input frequency
    };
    const Case cases[] = {
        {1000.0, 250.0, 0.015}, {1000.0, -300.0, 0.015}, {5000.0, 1234.0, 0.06}, {400.0, 37.0, 0.005}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shift);
        auto fs = std::make_unique<QMFrequencyShifter>();
        fs->setDomain(d);
        fs->oscillator.freq(float(c.shift));
        fs->reset();
        std::vector<float> left, right;
        for (int n = 0; n < 3 * int(rate); ++n)
        {
            // Quiet enough that the soft clip before the shifter hardly bends it.
            const float x = 0.05f * float(std::sin(2.0 * M_PI * c.input * double(n) / rate));
            const StereoFrame y = fs->processStereo({x, x});
            // The first second is left out as settling time. The 96000 samples kept hold whole
            // cycles of each frequency looked up below, so one line does not leak into another.
            if (n >= int(rate))
            {
                left.push_back(y.left);
                right.push_back(y.right);
            }
        }
        const double moved = magnitudeAt(left, c.input + c.shift, rate);
        EXPECT_NEAR(moved, 0.05, 0.002);
        // For 1000 Hz shifted by 250 the wanted line is at 1250 Hz and the image at 750 Hz.
        EXPECT_LT(magnitudeAt(left, c.input - c.shift, rate), moved * c.image);
        EXPECT_LT(magnitudeAt(left, c.input, rate), moved * 0.01);
        EXPECT_EQ(left, right);
    }
}

TEST(QMFrequencyShifter, ShiftZeroAfterClearGivesTheInPhaseChain)
{
    gam::Domain d(44100.0);
    auto fs = std::make_unique<QMFrequencyShifter>();
    fs->setDomain(d);
    fs->oscillator.freq(500.0f);
    for (int n = 0; n < 1000; ++n)
        fs->processMono(std::sin(0.1f * float(n)));
    fs->oscillator.freq(0.0f);
    // The first loop leaves the phasor at some other angle, and clear has to bring it back to 1.
    // At frequency 0 it then stands still, so the quadrature branch adds nothing and equality is
    // exact.
    fs->clear();
    for (int n = 0; n < 1000; ++n)
    {
        const float y = fs->processMono(std::sin(0.1f * float(n)));
        ASSERT_EQ(y, fs->lastInPhaseLeft) << n;
        ASSERT_EQ(fs->lastPhasor, std::complex<float>(1.0f, 0.0f)) << n;
    }
}

TEST(QMFrequencyShifter, FeedbackStaysBoundedAndThePhasorKeepsItsLength)
{
    gam::Domain d(44100.0);
    auto fs = std::make_unique<QMFrequencyShifter>();
    fs->setDomain(d);
    fs->oscillator.freq(1000.0f);
    fs->setFeedback(0.99f);
    fs->reset();
    float peak = 0.0f;
    for (int n = 0; n < 4000000; ++n)
    {
        // Ten seconds of a sine three times full scale, then about 80 s in which the feedback loop
        // runs on its own; a loop that grows would show in the peak.
        const float x = n < 441000 ? 3.0f * std::sin(0.2f * float(n)) : 0.0f;
        const StereoFrame y = fs->processStereo({x, -x});
        peak = std::max({peak, std::fabs(y.left), std::fabs(y.right)});
    }
    EXPECT_LT(peak, 3.0f);
    EXPECT_NEAR(std::abs(fs->oscillator.val), 1.0f, 1e-4f);
}

} // namespace
