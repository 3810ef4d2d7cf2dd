/*
 * Renders knobs and linear sliders through QMLookAndFeel and DynamicSliderLookAndFeel and compares
 * small patches of the images with expected colours. Knob tests locate patches on the ring by
 * angle or by proportion of the dial, and linear slider tests by pixel position along the track.
 * Modulated cases use a rig that joins a slider to a pin, a source and voice states. The repaint
 * test works differently: it updates one picture from the requested areas alone and after each
 * step compares it with a complete painting.
 */
#include "gui/DynamicSliderLookAndFeel.h"
#include "plugin/gui/LookTestSupport.h"
#include "support/RepaintAreas.h"

#include <gtest/gtest.h>

using namespace looktest;
using probes::Skin;

namespace
{
constexpr int knobSize = 160;
const float pi = juce::MathConstants<float>::pi;

// Averaging over a patch evens out antialiased pixels, so the callers can compare with a small
// tolerance.
juce::Colour spot(const juce::Image& image, juce::Rectangle<int> area)
{
    return probes::average(image, area);
}
} // namespace

TEST(QMLookAndFeelKnobs, SizeDecidesBetweenSmallAndLargeKnob)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        SkinnedLook sk(skin);
        struct Row
        {
            int size;
            bool large;
        };
        // The two sizes bracket the switch: it lies above 24 and at or below 30.
        for (const auto row : {Row{24, false}, Row{30, true}})
        {
            SCOPED_TRACE(row.size);
            QMSlider knob;
            knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            knob.setRange(0.0, 1.0);
            knob.setValue(0.5, juce::dontSendNotification); // pointer straight up
            knob.setColour(juce::Slider::rotarySliderFillColourId, juce::Colour(0xff00ff00));
            knob.setLookAndFeel(&sk.look);
            knob.setSize(row.size, row.size);
            const auto image = probes::render(knob);
            knob.setLookAndFeel(nullptr);
            const auto centre = juce::Rectangle<int>(row.size / 2 - 1, row.size / 2 - 1, 2, 2);
            if (row.large)
            {
                // Hole in the centre dot, track ring around.
                EXPECT_LT(distance(spot(image, centre), sk.scheme.panelBackground), 40);
                EXPECT_GT(probes::count(image, image.getBounds(), sk.scheme.track, 8), 20);
            }
            else
            {
                // The pointer runs up from the centre in the fill colour at rest alpha 0xb2; no track.
                const auto pointer = spot(image, {row.size / 2 - 1, row.size / 2 - 7, 2, 4});
                EXPECT_LT(distance(pointer, juce::Colour(0xb200ff00)), 8);
                EXPECT_EQ(probes::count(image, image.getBounds(), sk.scheme.track, 4), 0);
            }
        }
    }
}

TEST(QMLookAndFeelKnobs, ValueArcFollowsTheDisplayFlag)
{
    struct Row
    {
        const char* name;
        bool displayFlag;
        double value;
        float filledAt; // angle expected in the fill colour
        float trackAt;  // angle expected in the track colour
    };
    // The dial runs from 1.2 pi to 2.8 pi with its top at 2 pi, so 0.75 lies at 1.2 pi + 0.75 x
    // 1.6 pi = 2.4 pi. Without the flag the arc starts at 1.2 pi and covers 1.8 pi; with it the
    // arc starts at the top, so 1.8 pi shows the track. At 0.5 the flagged arc has no length, and
    // both sides must show the track.
    const Row rows[] = {
        {"plain arc from the start", false, 0.75, 1.8f * pi, 2.6f * pi},
        {"display flag at 0.75: top to 2.4 pi", true, 0.75, 2.2f * pi, 1.8f * pi},
        {"display flag at 0.5: no arc left of the top", true, 0.5, -1.0f, 1.6f * pi},
        {"display flag at 0.5: no arc right of the top", true, 0.5, -1.0f, 2.3f * pi},
    };
    for (auto skin : {Skin::dark, Skin::light})
    {
        SkinnedLook sk(skin);
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(probes::skinName(skin)) + ": " + row.name);
            QMSlider knob;
            knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            knob.setRange(0.0, 1.0);
            knob.setValue(row.value, juce::dontSendNotification);
            knob.setDisplayFlag(row.displayFlag);
            knob.setLookAndFeel(&sk.look);
            knob.setSize(knobSize, knobSize);
            const auto image = probes::render(knob);
            knob.setLookAndFeel(nullptr);
            // A negative angle marks a row that expects no filled spot.
            if (row.filledAt > 0.0f)
            {
                EXPECT_LT(distance(spot(image, ringSpotAtAngle(knobSize, row.filledAt)), sk.scheme.accent),
                          12);
            }
            EXPECT_LT(distance(spot(image, ringSpotAtAngle(knobSize, row.trackAt)), sk.scheme.track), 12);
        }
    }
}

TEST(QMLookAndFeelKnobs, ModulationOverlayShowsSumAndVoices)
{
    struct Row
    {
        const char* name;
        bool whiteFill;
        float sum;
        int voice; // -1: no voice sounds
        float voiceValue;
        bool mono;
        bool pressed;
        bool active;
        bool wired;
        // expectations, each at a proportion of the dial (-1: not checked)
        float arcAt;     // the summed arc
        float noArcAt;   // same spot as a plain knob would show
        float tickAt;    // a voice tick
        bool tickIsText; // tick colour: text (voice >= 0) or panelBackground
    };
    // The knob stands at 0.2, and pin values are added to that. A sum of 0.3 draws an arc from 0.2
    // to 0.5, sampled at 0.35; -0.15 runs back to 0.05, sampled at 0.1. A voice at 0.3 ticks at
    // 0.5, while one at -0.3 would land at -0.1 and is held at the start, 0.
    const Row rows[] = {
        {"summed arc in white over an accent knob", false, 0.3f, -1, 0, false, false, true, true, 0.35f, -1,
         -1, false},
        {"summed arc in red over a white knob", true, 0.3f, -1, 0, false, false, true, true, 0.35f, -1, -1,
         false},
        {"negative sum runs back from the value", false, -0.15f, -1, 0, false, false, true, true, 0.1f, -1,
         -1, false},
        {"voice at -0.3 ticks at the start in panel colour", false, 0.0f, 3, -0.3f, false, false, true, true,
         -1, -1, 0.0f, false},
        {"voice at +0.3 ticks at 0.5 in text colour", false, 0.0f, 5, 0.3f, false, false, true, true, -1, -1,
         0.5f, true},
        {"mono pin: sum only, no ticks", false, 0.3f, 5, 0.6f, true, false, true, true, 0.35f, 0.8f, -1,
         false},
        {"mouse down: nothing", false, 0.3f, 5, 0.6f, false, true, true, true, -1, 0.35f, -1, false},
        {"inactive pin: nothing", false, 0.3f, 5, 0.6f, false, false, false, true, -1, 0.35f, -1, false},
        {"no wired source: nothing", false, 0.3f, 5, 0.6f, false, false, true, false, -1, 0.35f, -1, false},
    };
    // The tick extends forward from its position, so sampling at the position itself would hit its
    // edge. In numbers the offset is 0.05 / 5.03, about 0.01 of the dial.
    const float tickOffset = 0.05f / (1.6f * pi); // middle of the 0.1 rad tick, as a proportion
    const juce::Colour track(0xff306090);         // set on the knob, so ticks stand out in both skins
    for (auto skin : {Skin::dark, Skin::light})
    {
        SkinnedLook sk(skin);
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(probes::skinName(skin)) + ": " + row.name);
            ModulatedKnob rig(sk.look, knobSize, 0.2);
            const auto fill = row.whiteFill ? juce::Colour(0xffffffff) : sk.scheme.accent;
            if (row.whiteFill)
                rig.knob.setColour(juce::Slider::rotarySliderFillColourId, fill);
            rig.knob.setColour(juce::Slider::rotarySliderOutlineColourId, track);
            // Leaves the pin active but without a source, which must hide the overlay just as an
            // inactive pin does.
            if (!row.wired)
                rig.pin.removeSource(&rig.source);
            rig.pin.setActive(row.active);
            rig.pin.setHideMarker(row.mono);
            rig.pin.setValue(row.sum);
            if (row.voice >= 0)
            {
                rig.voices.sounding[(size_t)row.voice] = true;
                rig.pin.setVoiceValue(row.voiceValue, row.voice);
            }
            if (row.pressed)
                rig.press(true);
            const auto image = probes::render(rig.knob);

            // Reference: the same knob without any modulation.
            rig.pin.setActive(false);
            // Mouse state, colours and voices stay as they were, so differences between the two
            // images come from the pin alone. The modulated image has to be rendered first,
            // because the pin is now off.
            const auto plain = probes::render(rig.knob);

            if (row.arcAt >= 0.0f)
            {
                // Below 0.2 the overlay lies on the value arc, above it on the bare track. The
                // colour under it matters because the overlay is translucent, alpha 0xb2.
                const auto under = row.arcAt < 0.2f ? fill : track;
                const auto expected = over(under, juce::Colour(row.whiteFill ? 0xb2e32f34 : 0xb2ffffff));
                EXPECT_LT(distance(spot(image, ringSpot(knobSize, row.arcAt)), expected), 12)
                    << spot(image, ringSpot(knobSize, row.arcAt)).toDisplayString(true);
            }
            if (row.noArcAt >= 0.0f)
            {
                // The same spot is compared in two renderings of one knob, so the tolerance can be
                // tighter than against a computed colour.
                EXPECT_LT(distance(spot(image, ringSpot(knobSize, row.noArcAt)),
                                   spot(plain, ringSpot(knobSize, row.noArcAt))),
                          4);
            }
            if (row.tickAt >= 0.0f)
            {
                const auto area = ringSpot(knobSize, row.tickAt + tickOffset);
                EXPECT_LT(
                    distance(spot(image, area), row.tickIsText ? sk.scheme.text : sk.scheme.panelBackground),
                    12);
                // The plain knob must look clearly different at this spot; otherwise the check
                // above could pass without a tick being drawn.
                EXPECT_GT(
                    distance(spot(plain, area), row.tickIsText ? sk.scheme.text : sk.scheme.panelBackground),
                    40);
            }
            if (!row.mono && row.voice >= 0 && (row.pressed || !row.active || !row.wired))
            {
                // These rows have a voice at 0.6, whose tick would sit at 0.2 + 0.6 = 0.8. The
                // hidden overlay must take the tick away as well as the arc.
                EXPECT_LT(distance(spot(image, ringSpot(knobSize, 0.2f + row.voiceValue + tickOffset)),
                                   spot(plain, ringSpot(knobSize, 0.2f + row.voiceValue + tickOffset))),
                          4);
            }
            if (row.mono)
            {
                // 0.8 is again 0.2 + 0.6, the place of the tick for the voice that does sound in
                // this row.
                EXPECT_LT(distance(spot(image, ringSpot(knobSize, 0.8f + tickOffset)),
                                   spot(plain, ringSpot(knobSize, 0.8f + tickOffset))),
                          4)
                    << "no tick for the sounding voice";
            }
            if (row.pressed)
            {
                rig.press(false);
                // The pin was switched off for the reference image and has to be on again, or the
                // overlay would stay hidden after the release too.
                rig.pin.setActive(true);
                const auto released = probes::render(rig.knob);
                EXPECT_GT(distance(spot(released, ringSpot(knobSize, 0.35f)),
                                   spot(plain, ringSpot(knobSize, 0.35f))),
                          40)
                    << "the overlay comes back on release";
            }
        }
    }
}

// A modulated knob repaints its dial's square when the ring would draw differently, and nothing when it
// would not; what those repaints leave is the whole picture, for a knob taller than wide (as the main
// panel's, its value text below the dial) at 100 % and 200 %. The knob lies on a panel whose rounded fill
// reaches past its right edge, as a section's does, so a repaint's edge cuts the panel's path there.
TEST(QMLookAndFeelKnobs, ModulationRepaintsCoverTheRingOnlyWhenItMoves)
{
    struct Step
    {
        const char* name;
        float sum;
        int voice; // -1: no voice sounds
        float voiceValue;
        bool mono;
        bool repaints;
    };
    // Order matters, as a step is judged against the state the previous one left. Repeated values
    // must ask for nothing, while setting mono must repaint although sum and voice are unchanged,
    // because the tick disappears. With the knob at 0.2, a sum of 0.8 reaches exactly 1.0, and a
    // voice at -0.5 falls below the start.
    const Step steps[] = {
        {"a sum", 0.3f, -1, 0.0f, false, true},
        {"the same sum again", 0.3f, -1, 0.0f, false, false},
        {"the sum to the end of the dial", 0.8f, -1, 0.0f, false, true},
        {"a voice sounds", 0.8f, 2, 0.4f, false, true},
        {"the voice moves below zero", 0.8f, 2, -0.5f, false, true},
        {"nothing moved", 0.8f, 2, -0.5f, false, false},
        {"mono hides the tick", 0.8f, 2, -0.5f, true, true},
        {"back to no modulation", 0.0f, -1, 0.0f, false, true},
        {"still none", 0.0f, -1, 0.0f, false, false},
    };
    struct Panel : juce::Component
    {
        void paint(juce::Graphics& g) override
        {
            g.setColour(juce::Colours::white);
            g.fillRoundedRectangle(getLocalBounds().toFloat().reduced(2.0f), 6.0f);
        }
    };
    const juce::Colour backdrop{0xff3a6f2c};
    for (auto skin : {Skin::dark, Skin::light})
        for (const int scale : {1, 2})
        {
            SCOPED_TRACE(std::string(probes::skinName(skin)) + " at " + std::to_string(scale * 100) + " %");
            SkinnedLook sk(skin);
            ModulatedKnob rig(sk.look, knobSize, 0.2);
            Panel panel;
            panel.setSize(80, 100);
            // Components start out invisible, and JUCE ignores repaint requests on an invisible
            // one, so without this nothing would be recorded.
            panel.setVisible(true);
            panel.addAndMakeVisible(rig.knob);
            // Overrides the square size given to the rig: 50 wide and 85 high leaves room below
            // the dial.
            rig.knob.setBounds(6, 6, 50, 85);
            juce::RectangleList<int> asked;
            // The panel takes ownership of the recorder, which writes the areas that are asked to
            // be repainted into the list.
            panel.setCachedComponentImage(new repaints::Recorder(panel, asked));
            juce::Image screen(juce::Image::ARGB, 80 * scale, 100 * scale, true);
            // The starting picture is a complete painting without modulation; from here on the
            // screen changes only through the areas recorded in a step.
            repaints::paintAreas(panel, screen, juce::RectangleList<int>(panel.getLocalBounds()), scale,
                                 backdrop);
            for (const auto& step : steps)
            {
                SCOPED_TRACE(step.name);
                // Silences the voices of the previous step, so at most the one named by this step
                // sounds.
                rig.voices.sounding = {};
                if (step.voice >= 0)
                {
                    rig.voices.sounding[(size_t)step.voice] = true;
                    rig.pin.setVoiceValue(step.voiceValue, step.voice);
                }
                rig.pin.setHideMarker(step.mono);
                rig.pin.setValue(step.sum);
                // Cleared after the pin is set up, so the list holds just what the knob asks for
                // below.
                asked.clear();
                // The knob reports whether its ring would now draw differently, and a repaint is
                // requested only then. It compares with what it last saw: the first 0.3 counts as
                // a change, the second does not.
                if (rig.knob.takeCompanionChange(&rig.pin))
                    rig.knob.repaintModulation();
                EXPECT_EQ(!asked.isEmpty(), step.repaints);
                if (!asked.isEmpty())
                {
                    // The knob is 85 px high but its dial only about as high as its 50 px width,
                    // so a request for the whole knob would fail here.
                    EXPECT_LT(asked.getBounds().getHeight(), 60) << "the dial, not the text below it";
                }
                // Paints the requested areas over the picture left by earlier steps. With an empty
                // list nothing changes, so a repaint that was wrongly skipped shows up in the
                // comparison below.
                repaints::paintAreas(panel, screen, asked, scale, backdrop);
                juce::Image expected(juce::Image::ARGB, 80 * scale, 100 * scale, true);
                repaints::paintAreas(panel, expected, juce::RectangleList<int>(panel.getLocalBounds()), scale,
                                     backdrop);
                // Stops at the first mismatch, since later steps build on the same screen and
                // would repeat the error.
                ASSERT_EQ(repaints::firstDifference(screen, expected), "");
            }
            // Deletes the recorder while the list it writes to still exists; asked is declared
            // after panel and so would be destroyed before it.
            panel.setCachedComponentImage(nullptr);
            panel.removeChildComponent(&rig.knob);
        }
}

TEST(QMLookAndFeelSliders, VerticalCapsuleAndPlainSliders)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        SkinnedLook sk(skin);
        const juce::Colour trackColour(0xff3050a0), thumbColour(0xff20c040), lineColour(0xffff00ff);

        // A plain JUCE slider in a linear style is a red block.
        juce::Slider plain(juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        plain.setLookAndFeel(&sk.look);
        plain.setSize(20, 100);
        const auto red = probes::render(plain);
        plain.setLookAndFeel(nullptr);
        // With tolerance 0 and a share of 1, the whole area has to be pure red.
        EXPECT_FLOAT_EQ(probes::share(red, red.getBounds(), juce::Colour(0xffff0000), 0), 1.0f);

        struct Row
        {
            const char* name;
            double value;
            bool displayFlag;
            float sum;
            int thumbTop; // expected thumb top in px
        };
        // The thumb is 20 px long on a 100 px slider, so its top is (1 - value) x 80: 80, 40 or 0.
        // Modulation leaves it in place, and the last two rows keep 40.
        const Row rows[] = {{"bottom", 0.0, false, 0.0f, 80},
                            {"top", 1.0, false, 0.0f, 0},
                            {"middle with flag", 0.5, true, 0.0f, 40},
                            {"modulated up", 0.5, false, 0.25f, 40},
                            {"modulated down", 0.5, false, -0.25f, 40}};
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.name);
            ModulatedKnob rig(sk.look);
            auto& s = rig.knob;
            s.setSliderStyle(juce::Slider::LinearVertical);
            s.setColour(juce::Slider::rotarySliderOutlineColourId, trackColour);
            s.setColour(juce::Slider::rotarySliderFillColourId, thumbColour);
            s.setColour(juce::Slider::backgroundColourId, lineColour);
            s.setValue(row.value, juce::dontSendNotification);
            s.setDisplayFlag(row.displayFlag);
            s.setSize(20, 100);
            rig.pin.setValue(row.sum);
            const auto image = probes::render(s);

            EXPECT_TRUE(probes::isEmpty(image, {0, 0, 2, 2})) << "round ends";
            EXPECT_TRUE(probes::isEmpty(image, {18, 98, 2, 2}));
            // The part of the thumb the bar leaves uncovered.
            const int thumbY = row.sum > 0.0f ? 12 : (row.sum < 0.0f || row.displayFlag ? 3 : 7);
            // With the thumb at 40 to 59, an upward bar covers y 25 to 49, so the sample moves
            // down to 52. A downward bar starts at 50 and the flag's line lies on it, so there the
            // sample moves up to 43. With neither, it is taken near the middle, from 47.
            const auto thumb = juce::Rectangle<int>(7, row.thumbTop + thumbY, 6, 4);
            EXPECT_LT(distance(spot(image, thumb), thumbColour), 8);
            // Picks a piece of track away from the thumb: y 22 when the thumb is at 40 or 80, y 70
            // when it is at the top.
            const int trackY = row.thumbTop >= 40 ? 22 : 70;
            if (row.sum == 0.0f)
            {
                EXPECT_LT(distance(spot(image, {7, trackY, 6, 4}), trackColour), 8);
            }
            if (row.displayFlag) // a 1 px line on y = 50, half on each of rows 49 and 50
            {
                EXPECT_LT(
                    distance(spot(image, {4, 49, 12, 2}), thumbColour.interpolatedWith(lineColour, 0.5f)),
                    16);
            }
            if (row.sum > 0.0f) // bar of 25 px above the thumb centre
            {
                // The bar spans y 25 to 50, and the thumb hides its part from 40 on. Row 30
                // therefore shows it over the track, and the check at row 20 proves that it ends.
                EXPECT_LT(
                    distance(spot(image, {7, 30, 6, 4}), trackColour.overlaidWith(juce::Colour(0x80ffffff))),
                    8);
                EXPECT_LT(distance(spot(image, {7, 20, 6, 3}), trackColour), 8);
            }
            if (row.sum < 0.0f) // bar of 25 px below the thumb centre
            {
                // Mirrors the upward case: the bar spans y 50 to 75, is visible below the thumb
                // from 60 on, and must be gone at row 78.
                EXPECT_LT(
                    distance(spot(image, {7, 66, 6, 4}), trackColour.overlaidWith(juce::Colour(0x80ffffff))),
                    8);
                EXPECT_LT(distance(spot(image, {7, 78, 6, 3}), trackColour), 8);
            }
        }
    }
}

TEST(DynamicSliderLookAndFeel, HorizontalPill)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        auto scheme = probes::makeScheme(skin);
        DynamicSliderLookAndFeel look;
        // The look stores the address, so scheme is declared before it and outlives it; the
        // pointer has to be set before applyColourScheme is called.
        look.colourScheme = &scheme;
        look.applyColourScheme();
        const juce::Colour back(0xff404040), thumb(0xff10e0e0), line(0xffff00ff);

        struct Row
        {
            const char* name;
            bool qm;
            double value;
            bool displayFlag;
            int thumbLeft;
        };
        // The thumb is 20 px wide on 100 px, which gives a left edge of value x 80: 0, 40 or 80.
        // Plain juce::Slider rows make sure the look does not depend on getting a QMSlider.
        const Row rows[] = {{"plain slider at 0", false, 0.0, false, 0},
                            {"slider at 0.5", true, 0.5, false, 40},
                            {"slider at 1 with flag", true, 1.0, true, 80},
                            {"plain slider at 1", false, 1.0, false, 80}};
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.name);
            std::unique_ptr<juce::Slider> s =
                row.qm ? std::make_unique<QMSlider>() : std::make_unique<juce::Slider>();
            s->setSliderStyle(juce::Slider::LinearHorizontal);
            s->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            s->setRange(0.0, 1.0);
            s->setValue(row.value, juce::dontSendNotification);
            s->setColour(juce::Slider::backgroundColourId, back);
            s->setColour(juce::Slider::thumbColourId, thumb);
            s->setColour(juce::Slider::rotarySliderFillColourId, line);
            // The display flag exists only on QMSlider, and the plain rows leave it false, so
            // skipping them here loses nothing.
            if (auto* qm = dynamic_cast<QMSlider*>(s.get()))
                qm->setDisplayFlag(row.displayFlag);
            s->setLookAndFeel(&look);
            s->setSize(100, 20);
            const auto image = probes::render(*s);
            s->setLookAndFeel(nullptr);

            EXPECT_TRUE(probes::isEmpty(image, {0, 0, 2, 2}));
            EXPECT_TRUE(probes::isEmpty(image, {98, 18, 2, 2}));
            EXPECT_LT(distance(spot(image, {row.thumbLeft + 7, 7, 6, 6}), thumb), 8);
            // Takes the track sample on the side away from the thumb: x 22 for a thumb at 40 or
            // 80, x 70 for one at 0.
            const int trackX = row.thumbLeft >= 40 ? 22 : 70;
            EXPECT_LT(distance(spot(image, {trackX, 7, 4, 6}), back), 8);
            // The flag's 1 px line on x = 50 lies half on columns 49 and 50.
            if (row.displayFlag)
            {
                EXPECT_LT(distance(spot(image, {49, 4, 2, 12}), back.interpolatedWith(line, 0.5f)), 16);
            }
            else if (row.thumbLeft != 40)
            {
                // Without the flag there must be no line at the centre. The row with its thumb at
                // 40 is left out because the thumb covers x 40 to 59 and hides the track there.
                EXPECT_LT(distance(spot(image, {49, 4, 2, 12}), back), 8);
            }
        }
    }
}
