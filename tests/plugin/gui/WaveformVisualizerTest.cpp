/*
 * Checks a display that draws either the scope trace from the processor's ring or a response curve
 * from its own buffer pointer. Tests write samples straight into the processor's atomics, then
 * render to an image or step the timer callback by hand. The callback compares the new data with
 * what was last drawn and leaves a request pending if it differs; servicing that request clears it
 * and repaints. The last test stands apart and compares the halving routine with the renderer's
 * own scaling, pixel by pixel.
 */
#include "gui/WaveformVisualizer.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"
#include "support/RepaintAreas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace
{
constexpr int n = ZeziAudioProcessor::displayPoints;
const juce::Colour white{0xffffffff};

class WaveformFixture : public ::testing::Test
{
protected:
    ZeziAudioProcessor processor;

    // The write index names the oldest sample, which is drawn at the left edge. With the default
    // of 0 the trace runs from sample(0) to sample(n - 1); with another index it starts there and
    // wraps past the end of the buffer.
    void fillScope(const std::function<float(int)>& sample, int writePos = 0)
    {
        for (int i = 0; i < n; ++i)
            processor.scopeBuffer[(size_t)i].store(sample(i));
        processor.scopeWritePos.store(writePos);
    }

    // How many rows of a column band hold curve pixels.
    static int whiteIn(const juce::Image& image, juce::Rectangle<int> area)
    {
        return probes::count(image, area, white, 60);
    }
};
} // namespace

// The scope, in both skins: flat at silence, a full-scale sine from top to bottom, on the scheme's
// background.
TEST_F(WaveformFixture, ScopeDrawsSilenceFlatAndAFullSineEdgeToEdge)
{
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        auto scheme = probes::makeScheme(skin);
        WaveformVisualizer scope(&scheme, &processor, nullptr);
        scope.setSize(200, 60);

        fillScope([](int) { return 0.0f; });
        auto image = probes::render(scope);
        // The band is 160 columns by 4 rows. A line one pixel thick would give 160 matches, so
        // more than 200 asks for a thicker line; the two checks below make sure nothing is drawn
        // away from the middle.
        EXPECT_GT(whiteIn(image, {20, 28, 160, 4}), 200) << "a line along the middle";
        EXPECT_EQ(whiteIn(image, {20, 0, 160, 24}), 0);
        EXPECT_EQ(whiteIn(image, {20, 36, 160, 24}), 0);
        // The average must equal the background exactly, so even a faint mark in this area fails
        // the test.
        EXPECT_EQ(probes::average(image, {20, 5, 160, 10}).getARGB(), scheme.panelBackground.getARGB());

        // Three whole cycles across the buffer, so the trace meets both extremes several times
        // whatever the number of points.
        fillScope([](int i)
                  { return std::sin(2.0f * juce::MathConstants<float>::pi * 3.0f * (float)i / (float)n); });
        image = probes::render(scope);
        EXPECT_GT(whiteIn(image, {0, 0, 200, 2}), 0) << "a sample of 1 reaches the top";
        EXPECT_GT(whiteIn(image, {0, 58, 200, 2}), 0) << "a sample of -1 reaches the bottom";
        writeGalleryImage(juce::String("scope_") + probes::skinName(skin), image);
    }
}

// The write index is folded into the buffer before any read, whatever the audio thread left in it.
TEST_F(WaveformFixture, WriteIndexOutsideTheBufferIsFolded)
{
    auto scheme = probes::makeScheme(probes::Skin::dark);
    WaveformVisualizer scope(&scheme, &processor, nullptr);
    // At a height of 40 the middle is row 20, so -0.5 falls on row 30 and 0.5 on row 10. The bands
    // of rows 25 to 34 and 5 to 14 tell the halves apart, and columns 0 to 54 stay left of the
    // step near column 62.
    scope.setSize(125, 40);
    // A step: the oldest half low, the newest half high, when read from index 0.
    fillScope([](int i) { return i < n / 2 ? -0.5f : 0.5f; });
    const auto reference = probes::render(scope);
    // Each of these is a multiple of n and folds to 0, so the picture must match the reference
    // drawn with index 0. The negative one covers an index below the buffer.
    for (const int writePos : {n, 2 * n, -n, 100 * n})
    {
        SCOPED_TRACE(writePos);
        processor.scopeWritePos.store(writePos);
        const auto image = probes::render(scope);
        EXPECT_EQ(whiteIn(image, {0, 25, 55, 10}), whiteIn(reference, {0, 25, 55, 10}));
        EXPECT_GT(whiteIn(image, {0, 25, 55, 10}), 50) << "the oldest samples come first";
    }
    processor.scopeWritePos.store(n / 2); // now the high half is the oldest
    const auto shifted = probes::render(scope);
    EXPECT_GT(whiteIn(shifted, {0, 5, 55, 10}), 50);
    EXPECT_EQ(whiteIn(shifted, {0, 25, 55, 10}), 0);
}

// A scope driven by its timer repaints only where the trace moved; the picture its partial repaints leave
// is the one a whole repaint draws, at 100 % and 200 %, in both skins, through traces that grow, shrink,
// clip, jump and turn to silence.
TEST_F(WaveformFixture, PartialRepaintsLeaveTheWholePicture)
{
    const float pi = juce::MathConstants<float>::pi;
    // The order matters, because each repaint has to cover the change from the trace before it. A
    // spike after a step must erase the step, and the closing silence must erase what the trace
    // with missing values left.
    const struct
    {
        const char* name;
        std::function<float(int)> sample;
        bool narrow; // the repaint, of this trace and the last, stays within half the display's height
    } traces[] = {
        {"silence", [](int) { return 0.0f; }, false},
        {"quiet sine", [&](int i) { return 0.05f * std::sin(2.0f * pi * 4.0f * (float)i / (float)n); }, true},
        {"quiet sine moved on",
         [&](int i) { return 0.05f * std::sin(2.0f * pi * 4.0f * (float)(i + 9) / (float)n); }, true},
        {"loud sine", [&](int i) { return 0.9f * std::sin(2.0f * pi * 3.0f * (float)i / (float)n); }, false},
        {"clipped square", [](int i) { return (i / 40) % 2 == 0 ? 3.0f : -3.0f; }, false},
        {"offset step", [](int i) { return i < n / 2 ? 0.3f : 0.35f; }, false},
        {"one spike", [](int i) { return i == n / 3 ? 0.6f : 0.0f; }, true},
        {"not a number", [](int i) { return i % 7 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.02f; },
         true},
        {"silence again", [](int) { return 0.0f; }, true},
    };
    const juce::Colour backdrop{0xff3a6f2c};
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
        for (const int scale : {1, 2})
        {
            SCOPED_TRACE(juce::String(probes::skinName(skin)) + " at " + juce::String(scale * 100) + " %");
            auto scheme = probes::makeScheme(skin);
            WaveformVisualizer scope(&scheme, &processor, nullptr);
            scope.setSize(316, 128);
            scope.setVisible(true);
            juce::RectangleList<int> asked;
            scope.setCachedComponentImage(new repaints::Recorder(scope, asked));
            // Kept across all traces of one skin and scale. Only the requested areas are painted
            // over it, so a pixel that changed outside them keeps its old colour and shows up in
            // the comparison.
            juce::Image screen(juce::Image::ARGB, 316 * scale, 128 * scale, true);
            scope.start();
            for (const auto& trace : traces)
            {
                SCOPED_TRACE(trace.name);
                fillScope(trace.sample, 77);
                // Drops the areas recorded so far, among them those from installing the recorder,
                // so that what is collected next belongs to this trace alone.
                asked.clear();
                // The callback only marks the request; servicing it makes the repaint calls that
                // the recorder collects. Without the second call the list would stay empty.
                scope.timerCallback();
                scope.servicePendingRepaint();
                ASSERT_FALSE(asked.isEmpty()) << "every trace here differs from the last";
                repaints::paintAreas(scope, screen, asked, scale, backdrop);

                // A new display has no earlier trace to build on, so painting its full bounds
                // gives the picture the partial repaints must add up to.
                WaveformVisualizer whole(&scheme, &processor, nullptr);
                whole.setSize(316, 128);
                juce::Image expected(juce::Image::ARGB, 316 * scale, 128 * scale, true);
                repaints::paintAreas(whole, expected, juce::RectangleList<int>(whole.getLocalBounds()), scale,
                                     backdrop);
                // Stops at the first mismatch, since later traces are painted on top of this
                // picture and would fail for the same reason.
                ASSERT_EQ(repaints::firstDifference(screen, expected), "")
                    << "after repainting " << asked.getBounds().toString();
                if (trace.narrow)
                {
                    // 64 is half of the display's 128 rows. Without this limit, a display that
                    // repainted everything each time would pass the comparison too.
                    EXPECT_LT(asked.getBounds().getHeight(), 64) << asked.getBounds().toString();
                }
            }
            scope.stop();
            // The recorder refers to the list of areas, which is declared after the display and so
            // destroyed before it. Removing the recorder here keeps the display from reporting to
            // a list that is gone.
            scope.setCachedComponentImage(nullptr);
        }
}

TEST_F(WaveformFixture, ResponseDrawsTheCurveAtItsHeightsFromLeftToRight)
{
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        auto scheme = probes::makeScheme(skin);
        WaveformVisualizer response(&scheme, &processor, nullptr);
        // Response mode needs both settings: the buffer says where the curve is read from, and the
        // flag selects how it is drawn.
        response.buffer = processor.responseCurve;
        response.responseMode = true;
        // The test curve changes height where the square root of i / n reaches 0.5, at i = n / 4.
        // The first quarter of the points thus fills the left 100 of 200 columns, and the
        // remaining three quarters fill the right.
        response.setSize(200, 60);
        // Heights in the double-size picture: 40 px (20 px shown) on the left half, 80 px (40 shown) on the
        // right.
        for (int i = 0; i < n; ++i)
            processor.responseCurve[(size_t)i].store(std::sqrt((float)i / (float)n) < 0.5f ? 40.0f : 80.0f);
        const auto image = probes::render(response);
        // Heights count up from the bottom of 60 rows. A value of 40 is shown as 20 px, at row 40
        // and inside rows 38 to 41; a value of 80 is shown as 40 px, at row 20 and inside rows 18
        // to 21.
        EXPECT_GT(whiteIn(image, {10, 38, 80, 4}), 100) << "left half at 20 px from the bottom";
        EXPECT_GT(whiteIn(image, {110, 18, 80, 4}), 100) << "right half at 40 px from the bottom";
        EXPECT_EQ(whiteIn(image, {110, 38, 80, 4}), 0);
        EXPECT_EQ(whiteIn(image, {0, 0, 200, 12}), 0);
        EXPECT_EQ(probes::average(image, {0, 0, 200, 10}).getARGB(), scheme.panelBackground.getARGB());
        writeGalleryImage(juce::String("scope_response_") + probes::skinName(skin), image);
    }
}

TEST_F(WaveformFixture, TimerRequestsWhenTheScopesTraceMovesAndOnNewStampsForTheResponse)
{
    WaveformVisualizer scope(nullptr, &processor, nullptr);
    scope.timerCallback();
    EXPECT_TRUE(scope.isRepaintPending()) << "nothing drawn yet";
    // Servicing clears the pending flag. Without it the next check would still see the first
    // request and could not tell whether the second callback asked again.
    scope.servicePendingRepaint();
    scope.timerCallback();
    EXPECT_FALSE(scope.isRepaintPending()) << "an unchanged trace asks for nothing";
    // Silence written further on draws the same flat line.
    processor.scopeWritePos.store(processor.scopeWritePos.load() + 7);
    scope.timerCallback();
    EXPECT_FALSE(scope.isRepaintPending());
    // One changed sample out of the whole buffer is enough, with the write index left where it
    // was.
    processor.scopeBuffer[3].store(0.25f);
    scope.timerCallback();
    EXPECT_TRUE(scope.isRepaintPending()) << "a sample moved";
    scope.servicePendingRepaint();
    // No sample changes between the last service and the next callback, so the request that
    // follows can come only from the restart having discarded the remembered trace.
    scope.start();
    scope.stop();
    scope.timerCallback();
    EXPECT_TRUE(scope.isRepaintPending()) << "a window that opens again draws anew";

    WaveformVisualizer response(nullptr, &processor, nullptr);
    response.buffer = processor.responseCurve;
    response.responseMode = true;
    // Starts from equal stamps, so the first callback has nothing new to report. In this mode the
    // stamp decides, and the test never touches the curve itself.
    processor.lastMeasurementTime.store(response.lastResponseStamp);
    response.timerCallback();
    EXPECT_FALSE(response.isRepaintPending()) << "an unchanged stamp asks for nothing";
    processor.lastMeasurementTime.store(response.lastResponseStamp + 30);
    response.timerCallback();
    EXPECT_TRUE(response.isRepaintPending());
    response.servicePendingRepaint();
    // Passes only if the callback above remembered the new stamp; otherwise the same measurement
    // would ask for a repaint on every tick.
    response.timerCallback();
    EXPECT_FALSE(response.isRepaintPending());
}

TEST_F(WaveformFixture, StartAndStopFollowTheWindow)
{
    WaveformVisualizer scope(nullptr, &processor, nullptr);
    EXPECT_FALSE(scope.isTimerRunning()) << "not started until the window opens";
    scope.start();
    EXPECT_TRUE(scope.isTimerRunning());
    EXPECT_EQ(scope.getTimerInterval(), 30);
    scope.stop();
    EXPECT_FALSE(scope.isTimerRunning());
    // Clears any request made while the timer ran, so the check below is about the time after the
    // stop.
    scope.servicePendingRepaint();
    juce::Thread::sleep(70);
    EXPECT_FALSE(scope.isRepaintPending()) << "a stopped display requests nothing";
}

TEST_F(WaveformFixture, WildValuesAndOddSizesNeverCrash)
{
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f, -1.0e30f};
    for (int i = 0; i < n; ++i)
    {
        processor.scopeBuffer[(size_t)i].store(wild[i % 5]);
        // Shifted by 2 against the scope, so at any one index the two buffers hold different wild
        // values.
        processor.responseCurve[(size_t)i].store(wild[(i + 2) % 5]);
    }
    // In C++ the remainder of a negative number is negative or zero, so -7 folded by a plain %
    // would still point before the buffer.
    processor.scopeWritePos.store(-7);
    for (const bool responseMode : {false, true})
        for (const auto size : {juce::Point<int>(0, 0), {1, 1}, {10000, 1}, {1, 10000}, {200, 60}})
        {
            WaveformVisualizer display(nullptr, &processor, nullptr);
            if (responseMode)
            {
                display.buffer = processor.responseCurve;
                display.responseMode = true;
            }
            display.setSize(size.x, size.y);
            EXPECT_TRUE(probes::render(display).isValid());
            display.setSize(size.x + 3, size.y + 5); // a new size takes a new picture
            EXPECT_TRUE(probes::render(display).isValid());
        }
    // With no scheme, processor or buffer, both the timer callback and the drawing must still
    // work.
    WaveformVisualizer none(nullptr, nullptr, nullptr);
    none.setSize(50, 20);
    none.timerCallback();
    EXPECT_TRUE(probes::render(none).isValid());
}

// The halved picture drawn as it is puts the same pixels on the panel as the renderer's fill at half
// scale, for curves with soft edges and translucent pixels, even and odd sizes.
TEST(WaveformHalving, DrawsTheSamePixelsAsTheScaledFill)
{
    // The fixed seed gives the same pictures on each run, so a failure can be reproduced.
    juce::Random random(7);
    // These are the sizes as shown; the picture itself is twice as wide and high. They include a
    // single pixel and odd widths and heights.
    for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {37, 11}, {213, 64}})
    {
        juce::Image picture(juce::Image::ARGB, 2 * w, 2 * h, true);
        {
            // The inner block ends the drawing context before pixels are written directly into the
            // same image below.
            juce::Graphics g(picture);
            juce::Path curve;
            curve.startNewSubPath(0.0f, (float)h);
            for (int x = 1; x <= 2 * w; ++x)
                curve.lineTo((float)x, (float)h + (float)h * 0.9f * std::sin(0.13f * (float)x));
            g.setColour(white);
            g.strokePath(curve, juce::PathStrokeType(4.0f));
        }
        for (int i = 0; i < w * h; ++i)
            picture.setPixelAt(random.nextInt(2 * w), random.nextInt(2 * h),
                               juce::Colour((juce::uint32)random.nextInt()).withAlpha(random.nextFloat()));

        const auto panel = [&]
        {
            // The image is created without being cleared, so it is filled with an opaque colour
            // first. Both panels must start out identical for the comparison to mean anything.
            juce::Image image(juce::Image::ARGB, w, h, false);
            image.clear(image.getBounds(), juce::Colour(0xff2a3140));
            return image;
        };
        auto scaled = panel(), halved = panel();
        {
            juce::Graphics g(scaled);
            g.drawImageTransformed(picture, juce::AffineTransform::scale(0.5f, 0.5f));
        }
        // Handed to the halving routine, which puts the reduced picture here. It stays invalid
        // when the routine draws without one, as the check below expects at a width of 1.
        juce::Image half;
        {
            juce::Graphics g(halved);
            WaveformVisualizer::drawHalved(g, picture, half);
        }
        EXPECT_EQ(half.isValid(), w > 1) << "the picture was halved";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(scaled.getPixelAt(x, y).getARGB(), halved.getPixelAt(x, y).getARGB())
                    << w << " x " << h << " at " << x << ", " << y;
    }
}
