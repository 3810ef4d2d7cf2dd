/*
 * Draws radio segments into images with the look under test and judges them by counting pixels of
 * the expected colours. The RadioSkins tests take a skin as parameter and read their expected
 * colours from that skin's scheme, so they hold for dark and light alike. Corner rounding reaches
 * the look through component properties, which a row of toggle buttons and a single drawable
 * button both set. The last test calls the shape function directly, with no look or scheme, to pin
 * down which argument rounds which corner.
 */
#include "gui/QMRadioComboLookAndFeel.h"
#include "plugin/gui/ButtonLookTestSupport.h"

using namespace buttonlooks;
using probes::Skin;

namespace
{
// A rounding of 10 is half of segmentH, so two rounded corners on one side form a half circle.
constexpr int segmentW = 40, segmentH = 20;

class RadioSkins : public ::testing::TestWithParam<Skin>
{
protected:
    // look and scheme are references into skinned, so skinned has to stay the first member.
    SkinnedLook<QMRadioComboLookAndFeel> skinned{GetParam()};
    QMRadioComboLookAndFeel& look = skinned.look;
    const QMColourScheme& scheme = skinned.scheme;
};

// Three segments in a row; only the outer corners are rounded.
struct RadioRow
{
    explicit RadioRow(juce::LookAndFeel& look)
    {
        row.setSize(3 * segmentW, segmentH);
        for (int i = 0; i < 3; ++i)
        {
            segments[(size_t)i].setBounds(i * segmentW, 0, segmentW, segmentH);
            row.addAndMakeVisible(segments[(size_t)i]);
        }
        // Rounding is set per corner by property name. The middle segment gets no properties at
        // all, which must leave it square.
        auto& left = segments[0].getProperties();
        left.set("topLeftRounding", 10);
        left.set("bottomLeftRounding", 10);
        auto& right = segments[2].getProperties();
        right.set("topRightRounding", 10);
        right.set("bottomRightRounding", 10);
        // Set on the parent only: the segments have no look of their own and take it from row.
        row.setLookAndFeel(&look);
    }
    // The look belongs to the fixture, and JUCE expects no component to refer to a look when it is
    // destroyed, so the row lets go of it first.
    ~RadioRow() { row.setLookAndFeel(nullptr); }

    // row comes before segments so that it is destroyed after them: each segment takes itself out
    // of a parent that still exists.
    juce::Component row;
    std::array<juce::ToggleButton, 3> segments;
};
} // namespace

TEST_P(RadioSkins, ThreeSegmentsDrawOnePill)
{
    RadioRow radio(look);
    const auto out = probes::render(radio.row);
    const auto clear = juce::Colours::transparentBlack;
    const int W = 3 * segmentW;

    for (auto corner :
         {juce::Rectangle<int>(0, 0, 1, 1), juce::Rectangle<int>(0, segmentH - 1, 1, 1),
          juce::Rectangle<int>(W - 1, 0, 1, 1), juce::Rectangle<int>(W - 1, segmentH - 1, 1, 1)})
        EXPECT_AREA_COLOUR(out, corner, clear) << "outer corner";
    // Inner corners meet square, and the middle segment is a plain rectangle.
    for (auto corner :
         {juce::Rectangle<int>(segmentW - 2, 0, 4, 2), juce::Rectangle<int>(2 * segmentW - 2, 18, 4, 2)})
        EXPECT_AREA_COLOUR(out, corner, scheme.track) << "inner corner";
    // All 40 * 20 = 800 pixels must match, so a single softened edge pixel in the middle segment
    // fails the test.
    EXPECT_EQ(probes::count(out, {segmentW, 0, segmentW, segmentH}, scheme.track, 2), segmentW * segmentH);
    // Round ends fill the edge's middle.
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(0, 8, 1, 4), scheme.track);
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(W - 1, 8, 1, 4), scheme.track);
}

TEST_P(RadioSkins, SegmentColourFollowsStateAndOverrides)
{
    struct Row
    {
        const char* name;
        bool toggled, enabled, overrides;
        juce::Colour expected;
    };
    const juce::Colour on(0xff20a020), off(0xff2020a0);
    // Without overrides, on and off share the track colour. With them, the slider fill colour
    // serves the on state and the slider outline colour the off state. Disabled wins over both,
    // which is why those two rows set overrides and still expect the inactive colour.
    const Row rows[] = {
        {"off", false, true, false, scheme.track},
        {"on", true, true, false, scheme.track},
        {"on with own fill", true, true, true, on},
        {"off with own outline colour", false, true, true, off},
        {"disabled off", false, false, true, scheme.inactive},
        {"disabled on", true, false, true, scheme.inactive},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::ToggleButton button;
        button.setSize(segmentW, segmentH);
        button.setToggleState(row.toggled, juce::dontSendNotification);
        button.setEnabled(row.enabled);
        if (row.overrides)
        {
            button.setColour(juce::Slider::rotarySliderFillColourId, on);
            button.setColour(juce::Slider::rotarySliderOutlineColourId, off);
        }
        // drawTickBox is called directly with a 1 x 1 box at (5, 5). The fill must still cover all
        // 800 pixels, so the look has to go by the button's size and not by the box.
        const auto out =
            probes::draw(segmentW, segmentH,
                         [&](juce::Graphics& g) {
                             look.drawTickBox(g, button, 5, 5, 1, 1, row.toggled, row.enabled, false, false);
                         });
        EXPECT_EQ(probes::count(out, out.getBounds(), row.expected, 2), segmentW * segmentH)
            << "the whole component, whatever x, y, w, h";
    }
}

TEST_P(RadioSkins, TextColourFollowsSelection)
{
    for (bool toggled : {false, true})
    {
        SCOPED_TRACE(toggled ? "selected" : "not selected");
        juce::ToggleButton button("MMM");
        button.setSize(60, 20);
        button.setToggleState(toggled, juce::dontSendNotification);
        const auto out = renderWithLook(button, look);
        // The default fill is the same for both states, so the text colour is what tells them
        // apart. The tolerance of 32 and the low count allow for softened glyph edges.
        const auto text = toggled ? scheme.panelBackground : scheme.text;
        EXPECT_GT(probes::count(out, {10, 3, 40, 14}, text, 32), 10);
    }
}

TEST_P(RadioSkins, DrawableSegmentIsTheSameShape)
{
    juce::DrawableButton button("seg", juce::DrawableButton::ImageFitted);
    button.setSize(segmentW, segmentH);
    button.getProperties().set("topLeftRounding", 10);
    button.getProperties().set("bottomLeftRounding", 10);
    const auto out = probes::draw(
        segmentW, segmentH, [&](juce::Graphics& g) { look.drawDrawableButton(g, button, false, false); });
    // The reference fills the same shape, with arguments in the order top left, top right, bottom
    // left, bottom right. Pixels softened by the curve differ from the track colour in both images
    // and drop out of both counts.
    const auto reference =
        probes::draw(segmentW, segmentH,
                     [&](juce::Graphics& g)
                     {
                         g.setColour(scheme.track);
                         g.fillPath(QMRadioComboLookAndFeel::segmentShape(segmentW, segmentH, 10, 0, 10, 0));
                     });
    EXPECT_EQ(probes::count(out, out.getBounds(), scheme.track, 2),
              probes::count(reference, reference.getBounds(), scheme.track, 2));
    // Equal counts say nothing about position, so these two checks fix the round side on the left
    // and the square one on the right.
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(0, 0, 1, 1), juce::Colours::transparentBlack);
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(segmentW - 2, 0, 2, 2), scheme.track);
}

TEST(RadioSegmentShape, CornersOnlyWhereRounded)
{
    struct Row
    {
        const char* name;
        float tl, tr, bl, br;
        std::array<bool, 4> roundCorners; // tl, tr, bl, br
    };
    const Row rows[] = {
        {"no rounding: the rectangle", 0, 0, 0, 0, {false, false, false, false}},
        {"all four", 10, 10, 10, 10, {true, true, true, true}},
        {"top left only", 12, 0, 0, 0, {true, false, false, false}},
        {"bottom right only", 0, 0, 0, 12, {false, false, false, true}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto out = probes::draw(
            40, 20,
            [&](juce::Graphics& g)
            {
                g.setColour(juce::Colours::white);
                g.fillPath(QMRadioComboLookAndFeel::segmentShape(40, 20, row.tl, row.tr, row.bl, row.br));
            });
        // Same order as roundCorners, so index i means the same corner in both arrays. A rounded
        // corner leaves its outermost pixel empty.
        const juce::Rectangle<int> corners[] = {{0, 0, 1, 1}, {39, 0, 1, 1}, {0, 19, 1, 1}, {39, 19, 1, 1}};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(probes::isEmpty(out, corners[i]), row.roundCorners[i]) << "corner " << i;
        // For a circular corner of radius 10, the point (3, 3) lies about 9.9 from the centre at
        // (10, 10), so an inset of 3 just clears the curve.
        EXPECT_EQ(probes::count(out, {3, 3, 34, 14}, juce::Colours::white, 2), 34 * 14) << "body";
    }
}

// Runs every RadioSkins test once per skin. The shape test stays outside, as it uses no scheme.
INSTANTIATE_TEST_SUITE_P(Skins, RadioSkins, ::testing::Values(Skin::dark, Skin::light), skinLabel);
