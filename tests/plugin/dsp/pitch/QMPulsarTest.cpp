#include "plugin/dsp/DspTestSupport.h"
#include "dsp/pitch/QMPulsar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double rate = 44100.0;

TEST(QMPulsar, ProbabilityZeroIsSilenceAfterTheFirstPulse)
{
    gam::Domain d(rate);
    QMPulsar p(440.0f, 100.0, 2.0f, 1.0);
    p.setDomain(d);
    p.setProbability(0.0);
    p.seed(3);
    // The first period keeps the constructor's pulse: on.
    float first = 0.0f;
    for (int n = 0; n < 500; ++n)
        first += std::fabs(p.processMono(1.0f));
    EXPECT_GT(first, 10.0f);
    for (int n = 0; n < 44100; ++n)
        ASSERT_EQ(p.processMono(1.0f), 0.0f) << n;
}

TEST(QMPulsar, WidthZeroCentresEveryPulse)
{
    gam::Domain d(rate);
    QMPulsar p(440.0f, 50.0, 2.0f, 1.0);
    p.setDomain(d);
    p.setWidth(0.0);
    p.seed(11);
    for (int n = 0; n < 10000; ++n)
    {
        const StereoFrame y = p.processStereo({1.0f, 1.0f});
        EXPECT_EQ(p.pan, 0.5);
        if (p.envelope > 0.1)
        {
            EXPECT_NEAR(y.left / float(p.envelope), 0.7069f, 1e-4f);
            EXPECT_NEAR(y.right / float(p.envelope), 0.7073f, 1e-4f);
        }
    }
}

TEST(QMPulsar, TheWindowCoversOneOverTheRatioOfThePeriod)
{
    gam::Domain d(rate);
    struct Case
    {
        float formantControl; // 0..1, ratio = x^3 x 200
        int peak;             // sample of the window's peak in a 441-sample period
    };
    // A ratio below 1 spans the whole period (peak in the middle); ratio 1.6 about
    // 1/1.6 of it. The window's turn is 44/7, so its peak sits at 0.49977 / ratio.
    const Case cases[] = {{0.0f, 220}, {0.1f, 220}, {0.2f, 138}};
    for (const Case& c : cases)
    {
        QMPulsar p(440.0f, 100.0, 2.0f, 1.0);
        p.setDomain(d);
        p.setFormant(c.formantControl);
        p.setFormantSpread(0.0f);
        p.seed(5);
        while (p.phase < 1.0) // the constructor's pulse
            p.processMono(1.0f);
        int peak = -1;
        float loudest = -1.0f;
        for (int n = 0; n < 441; ++n)
        {
            const float y = p.processMono(1.0f);
            if (y > loudest)
            {
                loudest = y;
                peak = n;
            }
        }
        EXPECT_EQ(p.pulseRatio, p.formant); // spread 0
        EXPECT_NEAR(loudest, 1.0f, 1e-3f);
        EXPECT_NEAR(peak, c.peak, 1) << c.formantControl;
    }
}

TEST(QMPulsar, RatesAtOrAboveTheSampleRateStartAPulseEverySample)
{
    gam::Domain d(rate);
    QMPulsar p(440.0f, 1.0, 2.0f, 1.0);
    p.setDomain(d);
    EXPECT_NEAR(p.increment, 1.0 / rate, 1e-15);
    p.setFrequency(96000.0);
    EXPECT_EQ(p.increment, 1.0);
    // A rate change keeps the frequency in hertz.
    p.setFrequency(441.0);
    gam::Domain d2(88200.0);
    p.setDomain(d2);
    EXPECT_NEAR(p.increment, 441.0 / 88200.0, 1e-15);
}

TEST(QMPulsar, TheSameSeedGivesTheSamePulses)
{
    gam::Domain d(rate);
    QMPulsar a(440.0f, 200.0, 2.0f, 0.5), b(440.0f, 200.0, 2.0f, 0.5);
    for (QMPulsar* p : {&a, &b})
    {
        p->setDomain(d);
        p->setWidth(1.0);
        p->setFormant(0.3f);
        p->setFormantSpread(0.5f);
        p->mask = {1.0, 0.5, 0.0};
        p->seed(1234);
    }
    int on = 0;
    for (int n = 0; n < 44100; ++n)
    {
        const StereoFrame x{1.0f, 1.0f};
        const StereoFrame ya = a.processStereo(x), yb = b.processStereo(x);
        ASSERT_EQ(ya, yb) << n;
        on += ya.left != 0.0f || ya.right != 0.0f;
    }
    EXPECT_GT(on, 0);
    // A mask shortened under a running index does not read past its end.
    a.mask = {1.0};
    for (int n = 0; n < 2000; ++n)
        a.processMono(1.0f);
    EXPECT_EQ(a.maskIndex, 0);
}

} // namespace
