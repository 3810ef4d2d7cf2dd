/*
 * Paints text buttons, toggle buttons, tick boxes and drawable buttons through QMLookAndFeel and
 * checks areas of the resulting images. The parameterised tests run for the dark and the light
 * skin: the fixture builds the look for its skin, table rows set up a button, and the image is
 * compared with colours from the same scheme. Tick box tests add a rig whose pin and voices supply
 * the modulation. Look and rig are shared by the rows of a test, so a row sets the state it
 * depends on before it draws.
 */
#include "gui/QMLookAndFeel.h"
#include "gui/controls/AutomatableQMSVGButton.h"
#include "plugin/gui/ButtonLookTestSupport.h"

using namespace buttonlooks;
using probes::Skin;

namespace
{
const juce::Colour clear = juce::Colours::transparentBlack;

class ButtonLookSkins : public ::testing::TestWithParam<Skin>
{
protected:
    // Has to stay ahead of look and scheme: they are references into this object, and members are
    // initialised in declaration order.
    SkinnedLook<QMLookAndFeel> skinned{GetParam()};
    QMLookAndFeel& look = skinned.look;
    const QMColourScheme& scheme = skinned.scheme;
};

} // namespace

// --- text buttons ------------------------------------------------------------------------------------------

TEST_P(ButtonLookSkins, TextButtonBackgroundFollowsSizeStateAndKind)
{
    struct Row
    {
        const char* name;
        int w, h;
        bool toggled, automatable, highlighted;
        bool drawn;
    };
    // A width or height of 1 suppresses drawing even for a toggled button, which would otherwise
    // be filled. For the image button the highlighted flag decides: with it, outline and accent
    // appear as on a text button; without it, the image stays empty.
    const Row rows[] = {
        {"one px wide draws nothing", 1, 20, true, false, false, false},
        {"one px high draws nothing", 60, 1, true, false, false, false},
        {"plain", 60, 20, false, false, false, true},
        {"toggled", 60, 20, true, false, false, true},
        {"image button not under the mouse", 60, 20, true, true, false, false},
        {"image button under the mouse", 60, 20, true, true, true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::TextButton text;
        AutomatableQMSVGButton image;
        juce::Button& button = row.automatable ? (juce::Button&)image : (juce::Button&)text;
        button.setSize(row.w, row.h);
        button.setToggleState(row.toggled, juce::dontSendNotification);
        // Green is passed as the background colour, yet the checks below expect the accent or no
        // fill, so this argument must not decide what is painted.
        const auto out = probes::draw(
            row.w, row.h,
            [&](juce::Graphics& g)
            { look.drawButtonBackground(g, button, juce::Colours::green, row.highlighted, false); });
        if (!row.drawn)
        {
            EXPECT_TRUE(probes::isEmpty(out, out.getBounds()));
            continue;
        }
        // 1 px outline on the pixel edge, fill inside.
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(4, 0, row.w - 8, 1), scheme.outline);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(0, 4, 1, row.h - 8), scheme.outline);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(row.w - 1, 4, 1, row.h - 8), scheme.outline);
        // Starting 3 px in leaves the pixels next to the outline unchecked; for 60 x 20 the area
        // is x 3 to 56 and y 3 to 16.
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(3, 3, row.w - 6, row.h - 6),
                           row.toggled ? scheme.accent : clear);
    }
}

TEST(ButtonLookDarkSkin, ToggledTextButtonIsYellowWithNearWhiteOutline)
{
    SkinnedLook<QMLookAndFeel> dark(Skin::dark);
    juce::TextButton button;
    button.setSize(60, 20);
    button.setToggleState(true, juce::dontSendNotification);
    const auto out = probes::draw(
        60, 20, [&](juce::Graphics& g) { dark.look.drawButtonBackground(g, button, {}, false, false); });
    // Literal colours pin the dark skin's own values. A changed scheme entry fails here, while
    // tests that compare with the scheme would follow the change.
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(5, 5, 50, 10), juce::Colour(0xffecc63b));
    EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(5, 19, 50, 1), juce::Colour(0xfffefefe));
}

// --- toggle buttons ----------------------------------------------------------------------------------------

TEST_P(ButtonLookSkins, ToggleButtonFrameSquareAndBox)
{
    struct Row
    {
        const char* name;
        bool toggled, enabled, hideSquare;
    };
    const Row rows[] = {
        {"off", false, true, false},         {"off without square", false, true, true},
        {"on", true, true, false},           {"disabled off", false, false, false},
        {"disabled on", true, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The flag lives in the look, which the rows share, so it is set for each row or the
        // previous choice would carry over.
        look.hideToggleSquare = row.hideSquare;
        juce::ToggleButton button;
        button.setSize(100, 20);
        button.setToggleState(row.toggled, juce::dontSendNotification);
        button.setEnabled(row.enabled);
        const auto out = renderWithLook(button, look);

        // Disabled wins over the toggle state: frame and box both turn inactive, on or off. When
        // enabled, the box is accent if on and unpainted if off.
        const auto frame = row.enabled ? scheme.outline : scheme.inactive;
        const auto box = row.toggled ? (row.enabled ? scheme.accent : scheme.inactive)
                                     : (row.enabled ? clear : scheme.inactive);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(30, 0, 60, 1), frame);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(30, 19, 60, 1), frame);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(99, 3, 1, 14), frame);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(0, 3, 1, 14), frame);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(3, 3, 14, 14), box);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(22, 3, 74, 14), box);
        // The square's right side, under the box unless the box is clear.
        const bool squareShows = !row.hideSquare && box.getAlpha() == 0;
        // Column 19 is the sample. For "off" the box is clear and the column has the frame colour,
        // for "off without square" it stays clear, and for "on" the accent covers it.
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(19, 3, 1, 14), squareShows ? frame : box);
    }
}

TEST_P(ButtonLookSkins, ToggleButtonSetsTheSlotFontHeight)
{
    // Both heights checked below contain the factor: 10 x 1.5 = 15 for the slot used when off, 11
    // x 1.5 = 16.5 for the slot used when on.
    look.setTypeface6(look.getFontSlot(6), 1.5f); // slot 3 shares the factor
    juce::ToggleButton button("Go");
    button.setSize(100, 20);
    // Painting sets the slot's height as a side effect, so the render must come before the slot is
    // read; the image itself is not needed.
    renderWithLook(button, look);
    EXPECT_FLOAT_EQ(look.getFontSlot(3).getHeight(), 15.0f);
    button.setToggleState(true, juce::dontSendNotification);
    renderWithLook(button, look);
    EXPECT_FLOAT_EQ(look.getFontSlot(6).getHeight(), 16.5f);
}

TEST_P(ButtonLookSkins, ToggleButtonTextDimsWhenDisabled)
{
    look.hideToggleSquare = true;
    for (bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        juce::ToggleButton button("MMMM");
        button.setSize(100, 20);
        button.setEnabled(enabled);
        const auto out = renderWithLook(button, look);
        const juce::Rectangle<int> textArea(25, 3, 50, 14);
        if (enabled)
        {
            // The enabled, untoggled box is clear, so alpha in the text area comes from the text
            // alone. The disabled box is opaque, which is why the other branch compares brightness
            // instead.
            EXPECT_GE(maxAlpha(out, textArea), 200);
            EXPECT_GT(probes::count(out, textArea, scheme.text, 64), 0);
        }
        else
        {
            // Text at 0.4 over the opaque inactive box: the text area averages between the two.
            EXPECT_GT(brightness(probes::average(out, textArea)), brightness(scheme.inactive) + 0.005f);
            EXPECT_EQ(probes::count(out, textArea, scheme.text, 8), 0)
                << "full-strength text on a disabled box";
        }
    }
}

// --- tick boxes --------------------------------------------------------------------------------------------

class TickBoxSkins : public ButtonLookSkins
{
protected:
    TickBoxSkins() { rig.button.setSize(100, 20); }

    // Calls drawTickBox directly instead of rendering the button: ticked and enabled are the
    // arguments given here, while modulation set on the rig beforehand reaches the look through
    // the button.
    juce::Image tick(bool ticked, bool enabled = true)
    {
        return probes::draw(100, 20,
                            [&](juce::Graphics& g) {
                                look.drawTickBox(g, rig.button, 0, 0, 100, 20, ticked, enabled, false, false);
                            });
    }

    ModulatedButton rig;
};

TEST_P(TickBoxSkins, PlainBoxColours)
{
    struct Row
    {
        const char* name;
        bool ticked, enabled, pinActive;
        float sum;
        // A pointer to member lets a row name a scheme field; it is applied to the scheme of the
        // skin under test when the row runs.
        juce::Colour QMColourScheme::*colour; // null: clear
    };
    // The plain box is expected when there is no usable sum: it is zero, it is NaN, or the pin is
    // inactive.
    const Row rows[] = {
        {"off", false, true, true, 0.0f, nullptr},
        {"on", true, true, true, 0.0f, &QMColourScheme::accent},
        {"disabled off", false, false, true, 0.0f, &QMColourScheme::inactive},
        {"disabled on", true, false, true, 0.0f, &QMColourScheme::inactive},
        {"inactive pin with a sum", false, true, false, 0.5f, nullptr},
        {"NaN sum", false, true, true, std::nanf(""), nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.pin->setActive(row.pinActive);
        // Voice 3 holds 0.7, which would put a marker at 50 + (70 - 2) / 2 = 84. That lies in the
        // area checked below, so a marker drawn without a usable sum would be noticed.
        rig.modulate(row.sum, {{3, 0.7f}});
        const auto out = tick(row.ticked, row.enabled);
        const auto expected = row.colour == nullptr ? clear : scheme.*(row.colour);
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(1, 1, 98, 18), expected);
        EXPECT_TRUE(probes::isEmpty(out, {0, 0, 100, 1})) << "the box is inset by 1 px";
    }
}

TEST_P(TickBoxSkins, ModulatedBoxAndBar)
{
    struct Row
    {
        const char* name;
        bool ticked, enabled;
        float sum;
        // A positive sum raises an off box to half accent and leaves an on box at full accent. A
        // negative sum lowers an on box to half accent and gives an off box the control
        // background. A disabled box stays inactive for either sign.
        juce::Colour box;
        juce::Rectangle<int> bar; // whole pixels the bar covers
    };
    const auto half = [](juce::Colour c)
    {
        // The cast selects the byte overload of withAlpha; the float overload takes 0 to 1.
        return c.withAlpha((juce::uint8)0x80);
    };
    // The bar runs from the centre at 50 to 50 + q, with q = 50 m - 1. For m = 0.5, q is 24 and
    // the bar covers x 50 to 73; for m = -0.5, q is -26 and it covers x 24 to 49. For m = -1, q is
    // -51, and the 1 px inset of the box cuts the bar to x 1 to 49.
    const Row rows[] = {
        {"off, m 0.5", false, true, 0.5f, half(scheme.accent), {50, 1, 24, 18}},
        {"on, m 0.5", true, true, 0.5f, scheme.accent, {50, 1, 24, 18}},
        {"on, m -0.5", true, true, -0.5f, half(scheme.accent), {24, 1, 26, 18}},
        {"off, m -0.5", false, true, -0.5f, scheme.controlBackground, {24, 1, 26, 18}},
        {"disabled off, m -0.5", false, false, -0.5f, scheme.inactive, {24, 1, 26, 18}},
        {"disabled on, m 0.5", true, false, 0.5f, scheme.inactive, {50, 1, 24, 18}},
        {"off, m 3 clamps to 1", false, true, 3.0f, half(scheme.accent), {50, 1, 49, 18}},
        {"off, m -inf clamps to -1", false, true, -INFINITY, scheme.controlBackground, {1, 1, 49, 18}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.modulate(row.sum);
        const auto out = tick(row.ticked, row.enabled);

        // Blends the same two layers, half-transparent white over the box colour, in a one-pixel
        // image, so the expected value has the renderer's own rounding.
        const auto barColour = probes::draw(1, 1,
                                            [&](juce::Graphics& g)
                                            {
                                                g.fillAll(row.box);
                                                g.fillAll(juce::Colour(0x80ffffff));
                                            })
                                   .getPixelAt(0, 0);
        EXPECT_AREA_COLOUR(out, row.bar, barColour);
        // The area check above shows that the bar is filled, and this count that it goes no
        // further: for m = 0.5, 24 x 18 = 432 matching pixels.
        EXPECT_EQ(probes::count(out, {0, 1, 100, 18}, barColour, 3), row.bar.getWidth() * row.bar.getHeight())
            << "the bar is exactly " << row.bar.toString();
        // The box shows outside the bar.
        const auto outside =
            row.bar.getX() >= 50 ? juce::Rectangle<int>(2, 2, 20, 16) : juce::Rectangle<int>(78, 2, 20, 16);
        if (row.bar.getWidth() < 49)
        {
            EXPECT_AREA_COLOUR(out, outside, row.box);
        }
    }
}

TEST_P(TickBoxSkins, TinyModulationDrawsAHalfPixelBarLeftOfCentre)
{
    // m = 0.01 on 100 px: q = -0.5, so the bar covers half of the column left of the centre.
    rig.modulate(0.01f);
    const auto out = tick(false);
    const float box = brightness(probes::average(out, {40, 1, 8, 18}));
    // The bar covers this column from 49.5 to 50, so antialiasing should give the mean of box and
    // bar.
    const float leftOfCentre = brightness(probes::average(out, {49, 1, 1, 18}));
    const float atCentre = brightness(probes::average(out, {50, 1, 1, 18}));

    // Samples the bar at full coverage. m = 1 is positive like 0.01, so the box beneath has the
    // same colour in both images.
    rig.modulate(1.0f);
    const float fullBar = brightness(probes::average(tick(false), {60, 1, 10, 18}));

    EXPECT_NEAR(atCentre, box, 0.01f);
    EXPECT_NEAR(leftOfCentre, (box + fullBar) / 2.0f, 0.04f);
    EXPECT_GT(fullBar - box, 0.05f);
}

TEST_P(TickBoxSkins, VoiceMarkersFollowSoundingVoicesAndTheSumsSign)
{
    struct Row
    {
        const char* name;
        float sum;
        bool mono;
        bool markers;
    };
    // The small sums keep the bar away from the sampled columns: 0.2 covers x 50 to 58 and -0.2
    // covers x 39 to 49, while the samples lie in 34 to 38, 74 to 78 and 94 to 95.
    const Row rows[] = {
        {"positive sum: text markers", 0.2f, false, true},
        {"negative sum: accent markers", -0.2f, false, true},
        {"mono: no markers", 0.2f, true, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        rig.pin->setMono(row.mono);
        // Voice 2 at 0.5: marker at 50 + (50 - 2) / 2 = 74; voice 5 at -0.3: at 50 + (-30 - 2) / 2 = 34.
        // Voice 9 holds 0.9 but is silent: nothing at 94.
        rig.modulate(row.sum, {{2, 0.5f}, {5, -0.3f}});
        rig.pin->setVoiceValue(0.9f, 9);
        const auto out = tick(false);

        const auto box = row.sum > 0 ? scheme.accent.withAlpha((juce::uint8)0x80) : scheme.controlBackground;
        const auto marker = row.sum > 0 ? scheme.text : scheme.accent;
        EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(94, 2, 2, 16), box) << "silent voice";
        for (int left : {74, 34})
        {
            SCOPED_TRACE(left);
            EXPECT_AREA_COLOUR(out, juce::Rectangle<int>(left, 1, 2, 18), row.markers ? marker : box);
            if (row.markers)
            {
                EXPECT_TRUE(near(probes::average(out, {left + 3, 1, 2, 18}), box)) << "markers are 2 px wide";
            }
        }
    }
}

// --- drawable buttons --------------------------------------------------------------------------------------

TEST_P(ButtonLookSkins, DrawableButtonFillAndLabelHeight)
{
    struct Row
    {
        const char* name;
        int h;
        juce::DrawableButton::ButtonStyle style;
        int textHeight; // 0: no text
    };
    // Text height is a quarter of the button's height with a ceiling of 16: 40 / 4 = 10, but 80 /
    // 4 = 20 becomes 16.
    const Row rows[] = {
        {"40 px: quarter height", 40, juce::DrawableButton::ImageAboveTextLabel, 10},
        {"80 px: capped at 16", 80, juce::DrawableButton::ImageAboveTextLabel, 16},
        {"1 px: no room", 1, juce::DrawableButton::ImageAboveTextLabel, 0},
        {"image on background: no text", 40, juce::DrawableButton::ImageOnButtonBackground, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        juce::DrawableButton button("HHHH", row.style);
        button.setSize(80, row.h);
        // Paints one button in either state. Toggled shows the accent fill; untoggled has no fill,
        // so ink found in that image belongs to the label.
        const auto paint = [&](bool toggled)
        {
            button.setToggleState(toggled, juce::dontSendNotification);
            return probes::draw(80, row.h,
                                [&](juce::Graphics& g) { look.drawDrawableButton(g, button, false, false); });
        };
        const auto toggled = paint(true);
        // The top quarter lies above the label: at 40 px rows 0 to 9 are sampled and the text area
        // starts at row 29. jmax keeps one row for the 1 px button, where h / 4 is 0.
        EXPECT_GT(probes::share(toggled, {0, 0, 80, juce::jmax(1, row.h / 4)}, scheme.accent, 4), 0.95f);

        const auto plain = paint(false);
        const auto [top, bottom] = inkRows(plain);
        if (row.textHeight == 0)
        {
            EXPECT_EQ(top, bottom) << "no text";
            continue;
        }
        // The label sits in (2, h - textH - 1, w - 4, textH) and its capitals fill most of that height.
        EXPECT_GE(top, row.h - row.textHeight - 1);
        // At 40 px the ink has to stay within rows 29 to 39 and span at least 5; at 80 px, within
        // 63 to 79 and at least 8.
        EXPECT_LE(bottom, row.h - 1);
        EXPECT_GE(bottom - top, row.textHeight / 2);
        EXPECT_GT(maxAlpha(plain, {0, 0, 80, row.h}), 200);
    }
}

// TickBoxSkins inherits the members of ButtonLookSkins but not its tests, so each fixture needs an
// instantiation of its own to run for both skins.
INSTANTIATE_TEST_SUITE_P(Skins, ButtonLookSkins, ::testing::Values(Skin::dark, Skin::light), skinLabel);
INSTANTIATE_TEST_SUITE_P(Skins, TickBoxSkins, ::testing::Values(Skin::dark, Skin::light), skinLabel);
