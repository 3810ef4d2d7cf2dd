/*
 * Paints toggle buttons through the look under test and judges the resulting pixels, once for each
 * skin. The fixture holds the look together with its colour scheme, and the tests set up a button,
 * render it to an image and compare small areas or pixel counts with colours taken from that same
 * scheme. Where the result depends on glyph shapes or blending, the expected value is drawn as
 * well, so no font metrics or mixed colours are written down as numbers.
 */
#include "gui/QMEffectButtonLookAndFeel.h"
#include "plugin/gui/ButtonLookTestSupport.h"

using namespace buttonlooks;
using probes::Skin;

namespace
{
class EffectButtonSkins : public ::testing::TestWithParam<Skin>
{
protected:
    // Must stay the first member: look and scheme below are references into it, and members are
    // initialised in the order they are declared.
    SkinnedLook<QMEffectButtonLookAndFeel> skinned{GetParam()};
    QMEffectButtonLookAndFeel& look = skinned.look;
    const QMColourScheme& scheme = skinned.scheme;

    juce::Image paint(juce::ToggleButton& button) { return renderWithLook(button, look); }
};
} // namespace

TEST_P(EffectButtonSkins, ShapesAndStates)
{
    struct Row
    {
        const char* name;
        int w, h;
        bool toggled, enabled;
        // body is the outer shape and inner the shape set inside it. Where the two are equal, the
        // row expects no inner shape to stand out.
        juce::Colour body, inner;
    };
    const auto clear = juce::Colours::transparentBlack;
    // Only the selected rows expect the accent inside. A disabled button is drawn in the inactive
    // colour throughout, whatever its size.
    const Row rows[] = {
        {"round, selected", 24, 24, true, true, scheme.track, scheme.accent},
        {"round, not selected", 24, 24, false, true, scheme.track, scheme.track},
        {"pill, selected", 60, 20, true, true, scheme.track, scheme.accent},
        {"pill, not selected", 60, 20, false, true, scheme.track, scheme.track},
        {"pill, disabled", 60, 20, false, false, scheme.inactive, scheme.inactive},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The button has no text, so no glyph can cross the area sampled at its centre.
        juce::ToggleButton button;
        button.setSize(row.w, row.h);
        button.setToggleState(row.toggled, juce::dontSendNotification);
        button.setEnabled(row.enabled);
        const auto out = paint(button);
        const int midY = row.h / 2;

        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(0, 0, 2, 2), clear) << "round corners";
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(row.w - 2, row.h - 2, 2, 2), clear);
        // The 2 px ring left of the inner shape is the body.
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(1, midY - 2, 1, 4), row.body);
        // The sample is 6 by 12 pixels around the centre: x 9..14 and y 6..17 on the 24 px circle,
        // x 27..32 and y 4..15 on the 60 by 20 pill.
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(row.w / 2 - 3, midY - 6, 6, 12), row.inner);
        if (row.toggled && row.w == row.h)
        {
            // An inner circle of diameter 20 across the middle rows.
            const int across = probes::count(out, {0, midY - 1, row.w, 2}, scheme.accent, 40) / 2;
            // Matches are counted over two rows and halved, which gives the mean width. A 24 px
            // circle less a 2 px ring on both sides leaves 20, and one pixel is allowed for
            // smoothed edges.
            EXPECT_NEAR(across, 20, 1);
        }
    }
}

TEST_P(EffectButtonSkins, SelectedButtonShowsItsToggledText)
{
    // An empty toggledText leaves the property unset, so such a button falls back on its own text
    // in both states.
    const auto paintText = [&](bool toggled, const juce::String& text, const juce::String& toggledText)
    {
        juce::ToggleButton button(text);
        button.setSize(60, 20);
        button.setToggleState(toggled, juce::dontSendNotification);
        if (toggledText.isNotEmpty())
            button.getProperties().set("toggledText", toggledText);
        return paint(button);
    };
    // Leaves 8 px at both ends and 3 px above and below on the 60 by 20 button, which keeps the
    // rounded ends out of the count.
    const juce::Rectangle<int> textArea(8, 3, 44, 14);

    const auto selected = paintText(true, "OFF", "ON");
    EXPECT_GT(probes::count(selected, textArea, scheme.controlBackground, 40), 10)
        << "text in controlBackground";
    // Drawn exactly as a button whose own text is the toggled text.
    const auto same = paintText(true, "ON", "");
    EXPECT_EQ(probes::count(selected, textArea, scheme.controlBackground, 40),
              probes::count(same, textArea, scheme.controlBackground, 40));
    // Guards the comparison above: if both words happened to give the same number of pixels, equal
    // counts would not show which of them was drawn.
    const auto other = paintText(true, "OFF", "");
    EXPECT_NE(probes::count(selected, textArea, scheme.controlBackground, 40),
              probes::count(other, textArea, scheme.controlBackground, 40));

    // An unselected button must ignore the property, so it has to match one that never had it.
    const auto unselected = paintText(false, "OFF", "ON");
    EXPECT_GT(probes::count(unselected, textArea, scheme.accent, 40), 10) << "own text in accent";
    EXPECT_EQ(probes::count(unselected, textArea, scheme.accent, 40),
              probes::count(paintText(false, "OFF", ""), textArea, scheme.accent, 40));
}

TEST_P(EffectButtonSkins, TextSitsOnePixelAboveCentre)
{
    juce::ToggleButton button("HH");
    button.setSize(60, 21);
    const auto out = paint(button);
    // The reference has to use the font the look draws with, otherwise the rows compared below
    // would differ for reasons other than the offset.
    const auto font = look.getFontSlot(6);
    // The same text centred in the full box over the same body.
    const auto reference =
        probes::draw(60, 21,
                     [&](juce::Graphics& g)
                     {
                         // The same background matters because smoothed glyph edges blend with it,
                         // and the blend decides which pixels fall within the colour tolerance.
                         g.fillAll(scheme.track);
                         g.setColour(scheme.accent);
                         g.setFont(font);
                         g.drawFittedText("HH", 0, 0, 60, 21, juce::Justification::centred, 10, 0.0f);
                     });
    const juce::Rectangle<int> textArea(12, 1, 36, 19);
    const auto rows = [&](const juce::Image& image)
    {
        // Finds the first and last row holding text colour. -1 means none was found; first is set
        // once, while last moves on with each further row.
        int first = -1, last = -1;
        for (int y = textArea.getY(); y < textArea.getBottom(); ++y)
            if (probes::count(image, {textArea.getX(), y, textArea.getWidth(), 1}, scheme.accent, 40) > 0)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        return std::pair{first, last};
    };
    const auto [top, bottom] = rows(out);
    const auto [refTop, refBottom] = rows(reference);
    // Without this stop, a reference with no text would give -1 and the comparison below would be
    // made against -2.
    ASSERT_GE(refTop, 0) << "reference text drawn";
    EXPECT_EQ(top, refTop - 1);
    // Checking the bottom row as well shows that the text moved up by one pixel and did not merely
    // grow or shrink.
    EXPECT_EQ(bottom, refBottom - 1);
}

TEST_P(EffectButtonSkins, ComponentColoursOverrideTheScheme)
{
    // Three strong, clearly different colours, so that an area painted with the wrong one cannot
    // pass within the tolerance.
    const juce::Colour fill(0xff00c000), body(0xff0000c0), selectedText(0xffc00000);
    juce::ToggleButton button("ON");
    button.setSize(60, 20);
    // The look reads slider colour ids from a toggle button: the fill id serves the inner shape
    // and the unselected text, the outline id the body, and the background id the selected text.
    button.setColour(juce::Slider::rotarySliderFillColourId, fill);
    button.setColour(juce::Slider::rotarySliderOutlineColourId, body);
    button.setColour(juce::Slider::backgroundColourId, selectedText);

    auto out = paint(button);
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(1, 8, 1, 4), body);
    EXPECT_GT(probes::count(out, {8, 3, 44, 14}, fill, 40), 10) << "unselected text in the fill colour";

    button.setToggleState(true, juce::dontSendNotification);
    out = paint(button);
    // x 4..7 lies inside the 2 px ring but left of the text area, which starts at x 8.
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(4, 8, 4, 4), fill);
    EXPECT_GT(probes::count(out, {8, 3, 44, 14}, selectedText, 40), 10);
}

TEST_P(EffectButtonSkins, ModulationShadesTheInnerPillWithoutVoiceMarkers)
{
    ModulatedButton rig;
    rig.button.setSize(100, 20);
    rig.modulate(0.5f, {{1, -0.9f}}); // voice 1 would sit at x 4..6 if markers were drawn
    const auto out = paint(rig.button);

    const auto box = scheme.accent.withAlpha((juce::uint8)0x80);
    // The translucent box is blended over the body by the same renderer, so the expected colour
    // carries the same rounding as the button's.
    const auto boxOverBody = probes::draw(1, 1,
                                          [&](juce::Graphics& g)
                                          {
                                              g.fillAll(scheme.track);
                                              g.fillAll(box);
                                          })
                                 .getPixelAt(0, 0);
    // This area and the next lie on either side of the modulation bar, where only the shaded box
    // covers the body. The bar is sampled between them, at x 52..71.
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(30, 6, 10, 8), boxOverBody);
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(80, 6, 10, 8), boxOverBody);
    EXPECT_GT(brightness(probes::average(out, {52, 6, 20, 8})), brightness(boxOverBody) + 0.02f) << "bar";
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(5, 8, 2, 4), boxOverBody) << "no voice marker";
}

INSTANTIATE_TEST_SUITE_P(Skins, EffectButtonSkins, ::testing::Values(Skin::dark, Skin::light), skinLabel);
