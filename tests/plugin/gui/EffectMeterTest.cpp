/*
 * Checks a level meter that doubles as a fader, through its public fields and through the pixels
 * it draws. The tests store levels in decibels, call timerCallback by hand in place of the timer,
 * and then read the bar, peak, threshold lines and marker band from a rendering. Time comes from a
 * replaceable clock, so holding and falling can be tested without waiting. Later tests look at
 * repaint requests: a tick should ask for one when the picture changes and stay quiet when it does
 * not.
 */
#include "dsp/utilities/QMMeterAmplitude.h"
#include "gui/EffectMeter.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"
#include "support/RepaintAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace
{
const juce::Colour track{0xff393939};
// The bar is the fill colour at 60 percent brightness, so that the peak line, drawn in the full
// colour, stands out from it.
const juce::Colour bar = juce::Colour(0xffd3d3d3).withMultipliedBrightness(0.6f);
const juce::Colour fill{0xffd3d3d3};

struct MeterFixture : ::testing::Test
{
    QMMeterAmplitude left, right, aux;
    // Declared after the levels it points to, so it is destroyed before them.
    EffectMeter meter{&left, &right};

    MeterFixture()
    {
        meter.stopTimer(); // the test drives the ticks, one timer period each
        // This clock stands still, yet the tests expect each callback to count as one period. The
        // peak test relies on that when it counts ticks.
        meter.clock = []
        {
            return 0.0;
        };
        meter.setSize(10, 80);
        setLevels(-120.0f, -120.0f);
    }

    void setLevels(float l, float r)
    {
        left.levelDb.store(l);
        right.levelDb.store(r);
    }

    // Share of a region in a colour.
    float shareOf(juce::Rectangle<int> area, juce::Colour colour)
    {
        return probes::share(probes::render(meter), area, colour, 6);
    }
};
} // namespace

TEST(EffectMeterScale, ZeroDbSitsAtFourFifthsAndTheEndsClamp)
{
    struct Case
    {
        float db, expected;
    };
    // The expected values fit ((dB + 71) / 80) raised to 1.8697 and clamped to 0..1. For -31 dB
    // the base is 40 / 80 = 0.5, and for 0 dB it is 71 / 80 = 0.8875, which gives 0.8. NaN must
    // land on 0, not pass through.
    const Case cases[] = {{0.0f, 0.8f},
                          {-71.0f, 0.0f},
                          {-120.0f, 0.0f},
                          {9.0f, 1.0f},
                          {30.0f, 1.0f},
                          {-31.0f, std::pow(0.5f, 1.86970769664f)},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {-std::numeric_limits<float>::infinity(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(EffectMeter::pos(c.db), c.expected, 1e-5f) << c.db;
}

TEST_F(MeterFixture, FaderStartsAndResetsToUnity)
{
    // 0.8 is where 0 dB lies on the display scale, so the fader at rest lines up with unity on the
    // meter.
    EXPECT_DOUBLE_EQ(meter.getValue(), 0.8);
    EXPECT_TRUE(meter.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ(meter.getDoubleClickReturnValue(), 0.8);
    EXPECT_EQ(meter.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_TRUE(meter.isOpaque());
}

// The level bar: 0 dB to 0.8 of the height, -71 dB nothing, +9 dB the whole track.
TEST_F(MeterFixture, BarHeightFollowsTheDisplayScale)
{
    setLevels(0.0f, -120.0f);
    meter.timerCallback();
    // At 0.8 of 80 pixels the bar is 64 high and its top is at y = 16. The first area lies wholly
    // below that edge and the second wholly above it.
    EXPECT_GT(shareOf({0, 20, 10, 50}, bar), 0.95f);
    EXPECT_GT(shareOf({0, 2, 10, 10}, track), 0.95f);

    setLevels(-71.0f, -120.0f);
    // The old peak has to be gone before the track can be seen bare. It holds for 73 ticks and
    // then needs 147 steps of 0.00545 to fall from 0.8, which makes 220 ticks, so 300 is enough.
    for (int i = 0; i < 300; ++i)
        meter.timerCallback();
    EXPECT_GT(shareOf({0, 2, 10, 75}, track), 0.95f) << "-71 dB draws no bar";

    setLevels(9.0f, -120.0f);
    meter.timerCallback();
    EXPECT_GT(shareOf({0, 2, 10, 12}, bar), 0.95f);
    EXPECT_GT(shareOf({0, 20, 10, 58}, bar), 0.95f);
}

TEST_F(MeterFixture, OneOrTwoChannels)
{
    // Only the right level is raised, so any bar in the picture must come from the right channel.
    setLevels(-120.0f, 0.0f);
    meter.timerCallback();
    EXPECT_GT(shareOf({0, 20, 10, 50}, track), 0.95f) << "one channel: only the left level, 10 wide";

    meter.setShowBothChannels(true);
    EXPECT_TRUE(meter.isRepaintPending());
    EXPECT_GT(shareOf({5, 20, 4, 50}, bar), 0.95f) << "the right level in the second track";
    EXPECT_GT(shareOf({0, 20, 4, 50}, track), 0.95f);
    EXPECT_GT(shareOf({4, 20, 1, 50}, juce::Colour(0xff252525)), 0.95f) << "a gap between the tracks";
}

TEST_F(MeterFixture, ThresholdDrawsOneLineOrTwoWithASpan)
{
    meter.meterC = &aux;
    aux.levelDb.store(-120.0f);
    meter.thresholdLevel = -20.0f;
    meter.thresholdSpan = 0.0f;
    meter.timerCallback();
    // Lines are counted as runs of rows brighter than the track.
    const auto rowsWithLines = [&]
    {
        const auto image = probes::render(meter);
        int lines = 0;
        bool inLine = false;
        // These rows hold both expected lines: -20 dB falls near y = 45 and -40 dB near y = 66.
        for (int y = 25; y < 78; ++y)
        {
            const bool lit = probes::average(image, {0, y, 4, 1}).getRed() > 0x70;
            lines += lit && !inLine ? 1 : 0;
            inLine = lit;
        }
        return lines;
    };
    EXPECT_EQ(rowsWithLines(), 1);
    meter.thresholdSpan = -20.0f;
    meter.timerCallback();
    EXPECT_EQ(rowsWithLines(), 2);
    // The span is added to the level in decibels before scaling: -20 plus -20 gives the position
    // of -40 dB. Adding scaled positions would give another place.
    EXPECT_EQ(meter.thresholdPos2, EffectMeter::pos(-40.0f));
}

TEST_F(MeterFixture, PeakHoldsSeventyThreeTicksThenFalls)
{
    setLevels(0.0f, -120.0f);
    meter.timerCallback();
    EXPECT_NEAR(meter.peakA, 0.8f, 1e-6f);
    setLevels(-120.0f, -120.0f);
    for (int tick = 0; tick < 73; ++tick)
        meter.timerCallback();
    EXPECT_NEAR(meter.peakA, 0.8f, 1e-6f) << "held for 73 ticks";
    EXPECT_EQ(meter.holdA, 73);
    // The 74th tick at the lower level is the first to move the peak, by a single step.
    meter.timerCallback();
    EXPECT_NEAR(meter.peakA, 0.8f - 0.00545f, 1e-6f);
    for (int tick = 0; tick < 99; ++tick)
        meter.timerCallback();
    // With the step above, 100 steps have now been taken. The tolerance is wider because each one
    // adds a little float rounding.
    EXPECT_NEAR(meter.peakA, 0.8f - 100 * 0.00545f, 1e-4f);

    // The peak line is drawn where the peak is: about 0.255 of the height.
    const int y = (int)(80.0f - meter.peakA * 80.0f);
    EXPECT_GT(shareOf({0, y - 1, 10, 2}, fill), 0.4f);
    // The rows around y = 16, where the peak stood while held, must be clear again.
    EXPECT_LT(shareOf({0, 14, 10, 4}, fill), 0.05f);

    for (int tick = 0; tick < 200; ++tick)
        meter.timerCallback();
    EXPECT_EQ(meter.peakA, 0.0f) << "falls no lower than 0";
}

TEST_F(MeterFixture, MarkerBandOnlyForNegativeSpans)
{
    const juce::Colour yellow{0xffecc63b}, blue{0xff11a3f7};
    meter.markerLevel = 0.0f;
    meter.markerSpan = -10.0f;
    meter.timerCallback();
    // The band runs from 0 dB at y = 16 down to -10 dB near y = 32, so rows 18 to 29 lie inside it
    // with a margin at both ends.
    EXPECT_GT(shareOf({0, 18, 4, 12}, yellow), 0.95f);
    meter.markerAlternate = true;
    EXPECT_GT(shareOf({0, 18, 4, 12}, blue), 0.95f);
    meter.markerSpan = 5.0f;
    // The whole height is searched, since a band drawn upwards from the level would lie outside
    // the area sampled before.
    EXPECT_EQ(shareOf({0, 0, 4, 80}, blue), 0.0f);
    EXPECT_EQ(shareOf({0, 0, 4, 80}, yellow), 0.0f);
}

TEST_F(MeterFixture, OwnFillColourTintsBarsAndPeaks)
{
    const juce::Colour green{0xff20c040};
    meter.setColour(juce::Slider::rotarySliderFillColourId, green);
    setLevels(0.0f, -120.0f);
    meter.timerCallback();
    EXPECT_GT(shareOf({0, 30, 10, 30}, green.withMultipliedBrightness(0.6f)), 0.95f);
}

TEST_F(MeterFixture, WildLevelsAndSizesNeverCrash)
{
    meter.meterC = &aux;
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f};
    for (const float v : wild)
    {
        setLevels(v, v);
        aux.levelDb.store(v);
        meter.markerSpan = v;
        meter.thresholdSpan = v;
        meter.thresholdLevel = v;
        meter.timerCallback();
        // Checked before any drawing, as these values are what the drawing coordinates are worked
        // out from.
        EXPECT_TRUE(std::isfinite(meter.currentA) && std::isfinite(meter.peakA) &&
                    std::isfinite(meter.thresholdPos));
        for (const auto size : {juce::Point<int>(0, 0), {1, 1}, {10, 10000}, {10000, 10}})
        {
            meter.setSize(size.x, size.y);
            EXPECT_TRUE(probes::render(meter).isValid());
        }
    }
    // A meter may be built without any level sources: a tick must then leave the level at 0.
    EffectMeter unwired(nullptr, nullptr);
    unwired.timerCallback();
    EXPECT_EQ(unwired.currentA, 0.0f);
}

TEST_F(MeterFixture, Gallery)
{
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        const auto scheme = probes::makeScheme(skin);
        juce::Image strip(juce::Image::ARGB, 70, 80, true);
        juce::Graphics g(strip);
        g.fillAll(scheme.panelBackground);
        const auto draw = [&](int x)
        {
            // The state is saved because setOrigin adds to the origin already in place. Without
            // the restore, the third meter would land at x = 60 instead of 40.
            g.saveState();
            g.setOrigin(x, 0);
            meter.paintEntireComponent(g, false);
            g.restoreState();
        };
        setLevels(-6.0f, -12.0f);
        meter.timerCallback();
        draw(0);
        meter.setShowBothChannels(true);
        draw(20);
        meter.meterC = &aux;
        aux.levelDb.store(-20.0f);
        meter.thresholdLevel = -10.0f;
        meter.thresholdSpan = -10.0f;
        meter.markerLevel = -3.0f;
        meter.markerSpan = -6.0f;
        meter.timerCallback();
        draw(40);
        // The same meter is used again for the next skin, whose first picture should also show one
        // channel with no band.
        meter.meterC = nullptr;
        meter.setShowBothChannels(false);
        meter.markerSpan = 0.0f;
        writeGalleryImage(juce::String("meter_") + probes::skinName(skin), strip);
    }
}

TEST_F(MeterFixture, AMeterAtRestAsksForNoRepaintAndAMovingLevelDoes)
{
    // A level that falls to silence: the bar drops, the peak holds 73 ticks and falls to the bottom.
    setLevels(-6.0f, -6.0f);
    meter.timerCallback();
    setLevels(-120.0f, -120.0f);
    int ticksAsking = 0;
    for (int i = 0; i < 400; ++i)
    {
        // Clears the request left by the previous tick, so the flag read below belongs to this
        // tick alone.
        meter.servicePendingRepaint();
        meter.timerCallback();
        ticksAsking += meter.isRepaintPending() ? 1 : 0;
    }
    // From -6 dB the peak starts near 0.678 and needs about 125 steps to reach the bottom. It is
    // at rest after some 200 of the 400 ticks.
    EXPECT_GT(ticksAsking, 73) << "the falling peak is drawn";
    meter.servicePendingRepaint();
    for (int i = 0; i < 5; ++i)
        meter.timerCallback();
    EXPECT_FALSE(meter.isRepaintPending()) << "at rest";

    setLevels(-20.0f, -120.0f);
    meter.timerCallback();
    EXPECT_TRUE(meter.isRepaintPending()) << "a level moves";
    meter.servicePendingRepaint();
    meter.timerCallback();
    EXPECT_FALSE(meter.isRepaintPending()) << "a held level with its peak held";
}

// The shared timer calls late on a busy machine and only every 100 ms while the window rests: a peak still
// stands for 73 periods of 30 ms (about 2.2 s) and then falls 0.00545 per period, by the time that passed.
TEST_F(MeterFixture, PeakHoldsAndFallsByTimeAtAnyPaceOfCallbacks)
{
    for (const double paceMs : {30.0, 45.0, 100.0})
    {
        SCOPED_TRACE(paceMs);
        // A meter of its own, because its clock reads the local variable now, which the loop below
        // moves forward.
        EffectMeter paced(&left, &right);
        paced.stopTimer();
        double now = 0.0;
        paced.clock = [&now]
        {
            return now;
        };
        setLevels(0.0f, -120.0f);
        paced.timerCallback();
        const float top = paced.peakA;
        setLevels(-120.0f, -120.0f);
        double firstWrongAt = -1.0;
        float wrongPeak = 0.0f, expectedThere = 0.0f;
        for (now = paceMs; now < 8000.0 && firstWrongAt < 0.0; now += paceMs)
        {
            paced.timerCallback();
            // Only whole periods count, and the remainder must carry over between callbacks: at a
            // pace of 100 ms the counts are 3, 6 and 10, not 3, 6 and 9. At that pace the first
            // callback to see a fall comes at 2300 ms, after 76 periods, and must take three steps
            // at once.
            const int periods = (int)(now / EffectMeter::timerIntervalMs);
            const float expected = juce::jmax(0.0f, top - (float)juce::jmax(0, periods - 73) * 0.00545f);
            // The loop ends at the first mismatch, so the message reports where the peak went
            // wrong and not every error that follows from it. A negative firstWrongAt means none
            // was found.
            if (std::abs(paced.peakA - expected) > 1.0e-4f)
            {
                firstWrongAt = now;
                wrongPeak = paced.peakA;
                expectedThere = expected;
            }
        }
        EXPECT_LT(firstWrongAt, 0.0) << "at " << firstWrongAt << " ms the peak is " << wrongPeak << ", not "
                                     << expectedThere;
    }
}

// A falling peak that meets a level which no longer moves stays on it: never drawn below it, and nothing
// to repaint while the level holds.
TEST_F(MeterFixture, AFallingPeakStopsOnASteadyLevel)
{
    setLevels(0.0f, -120.0f);
    meter.timerCallback();
    setLevels(-20.0f, -120.0f);
    bool met = false;
    int ticksBelowLevel = 0, repaintsOnceMet = 0;
    // -20 dB lies near 0.431, so the peak meets it after 73 held ticks and 68 steps. The last full
    // step would end near 0.429, below the level, so it has to be cut short.
    for (int tick = 0; tick < 1000; ++tick)
    {
        meter.servicePendingRepaint();
        meter.timerCallback();
        ticksBelowLevel += meter.peakA < meter.currentA ? 1 : 0;
        // Tested before met is updated, so the tick on which the peak arrives may still ask for a
        // repaint. The ones after it may not.
        repaintsOnceMet += met && meter.isRepaintPending() ? 1 : 0;
        met = met || meter.peakA == meter.currentA;
    }
    EXPECT_TRUE(met);
    EXPECT_EQ(ticksBelowLevel, 0);
    EXPECT_EQ(repaintsOnceMet, 0);
}

// Dynamics effects set the band and the threshold lines between the meter's ticks: a meter at rest still
// repaints when one of them changes what it draws, and only then.
TEST_F(MeterFixture, ABandOrLineSetBetweenTicksIsRepainted)
{
    struct Case
    {
        const char* what;
        std::function<void(EffectMeter&)> change;
        bool drawsAnew;
    };
    // Every case starts from a band of -6 dB and two threshold lines. The positive span counts as
    // a change because the band already on show disappears, while setting -6 again changes
    // nothing.
    const Case cases[] = {
        {"the band deepens", [](EffectMeter& m) { m.markerSpan = -12.0f; }, true},
        {"the band moves", [](EffectMeter& m) { m.markerLevel = -3.0f; }, true},
        {"the band turns blue", [](EffectMeter& m) { m.markerAlternate = true; }, true},
        {"the band goes", [](EffectMeter& m) { m.markerSpan = 0.0f; }, true},
        {"the second line goes", [](EffectMeter& m) { m.thresholdSpan = 0.0f; }, true},
        {"a positive span draws no band", [](EffectMeter& m) { m.markerSpan = 6.0f; }, true},
        {"the same values again", [](EffectMeter& m) { m.markerSpan = -6.0f; }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EffectMeter m(&left, &right);
        m.stopTimer();
        m.clock = []
        {
            return 0.0;
        };
        m.setSize(15, 80);
        m.meterC = &aux;
        aux.levelDb.store(-120.0f);
        m.markerSpan = -6.0f;
        m.thresholdLevel = -20.0f;
        m.thresholdSpan = -10.0f;
        // A few ticks let the new meter settle, each with the earlier request cleared, so that a
        // request seen later can come only from the change.
        for (int tick = 0; tick < 3; ++tick)
        {
            m.servicePendingRepaint();
            m.timerCallback();
        }
        ASSERT_FALSE(m.isRepaintPending()) << "at rest";
        const auto before = probes::render(m);
        c.change(m);
        m.timerCallback();
        // The request and the picture are compared with the same expectation. This catches both a
        // change that is never repainted and a repaint that draws nothing new.
        EXPECT_EQ(m.isRepaintPending(), c.drawsAnew);
        EXPECT_EQ(repaints::firstDifferingPixel(before, probes::render(m)).has_value(), c.drawsAnew)
            << "the picture";
    }
}
