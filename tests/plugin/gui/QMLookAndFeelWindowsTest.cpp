/*
 * Paints combo boxes, tooltips, the window close button, the title bar and the corner resizer into
 * images and samples small areas of them. SkinnedLook supplies a look together with the scheme
 * that the expected colours are read from, and most checks run in both the dark and the light
 * skin. Sample areas are given as x, y, width and height, placed where one part of the drawing is
 * expected alone. Tooltip placement and the combo box label are checked by their bounds instead.
 */
#include "gui/QMLookAndFeelWindowButton.h"
#include "gui/controls/QMRoundSVGComboBox.h"
#include "plugin/gui/LookTestSupport.h"

#include <gtest/gtest.h>

using namespace looktest;
using probes::Skin;

TEST(QMLookAndFeelCombo, PillColourPrecedenceAndTextBox)
{
    const juce::Colour parentColour(0xff2080ff), ownColour(0xffff8020);
    struct Row
    {
        const char* name;
        bool parentSets, ownSets;
        int expected; // 0 scheme, 1 parent, 2 own
    };
    // The parent's colour beats the box's own, the reverse of JUCE's Component::findColour, which
    // looks at the component first. The colour travels under a Slider id although the component is
    // a ComboBox.
    const Row rows[] = {{"parent wins over own", true, true, 1},
                        {"own colour without parent colour", false, true, 2},
                        {"parent colour alone", true, false, 1},
                        {"scheme's controlBackground", false, false, 0}};
    for (auto skin : {Skin::dark, Skin::light})
    {
        SkinnedLook sk(skin);
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(probes::skinName(skin)) + ": " + row.name);
            juce::Component panel;
            juce::ComboBox box;
            panel.addAndMakeVisible(box);
            if (row.parentSets)
                panel.setColour(juce::Slider::rotarySliderOutlineColourId, parentColour);
            if (row.ownSets)
                box.setColour(juce::Slider::rotarySliderOutlineColourId, ownColour);
            // Taking on a look makes a JUCE ComboBox ask it for a new text label, which is why the
            // child found below carries this look's label name.
            box.setLookAndFeel(&sk.look);
            box.setBounds(0, 0, 120, 24);
            const auto image = probes::render(box);
            // The order matches Row::expected: 0 scheme, 1 parent, 2 own.
            const juce::Colour expected[] = {sk.scheme.controlBackground, parentColour, ownColour};

            // Right end cap (past the label), middle and the clear corners of the pill.
            EXPECT_LT(distance(probes::average(image, {104, 8, 8, 8}), expected[row.expected]), 6);
            // For end caps of radius 12, half the box height, the point (2, 2) is about 14.1 away
            // from the cap centre at (12, 12), so these 2 x 2 corners must stay unpainted.
            EXPECT_TRUE(probes::isEmpty(image, {0, 0, 2, 2}));
            EXPECT_TRUE(probes::isEmpty(image, {118, 22, 2, 2}));

            auto* label = dynamic_cast<juce::Label*>(box.getChildComponent(0));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getName(), "whatevs");
            // The label covers columns 1 to 99, which leaves the area sampled from x = 104 free of
            // text.
            EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(1, 1, 99, 22));
            // The box has no fontSize property, so this is the fallback height of getComboBoxFont.
            // It equals the box height of 24 by coincidence.
            EXPECT_FLOAT_EQ(label->getFont().getHeight(), 24.0f);
            box.setLookAndFeel(nullptr);
        }
    }

    // The icon-only box hides its label.
    QMLookAndFeel look;
    QMRoundSVGComboBox round;
    round.setLookAndFeel(&look);
    round.setBounds(0, 0, 30, 30);
    juce::Label* label = nullptr;
    // The label is looked up by name because this box may have other children, so its index is not
    // relied on.
    for (auto* child : round.getChildren())
        if (auto* l = dynamic_cast<juce::Label*>(child); l != nullptr && l->getName() == "whatevs")
            label = l;
    ASSERT_NE(label, nullptr);
    // The label is hidden by empty bounds; it still exists as a child of the box.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>());
    round.setLookAndFeel(nullptr);
}

TEST(QMLookAndFeelTooltips, BoundsByQuadrantAndSwitch)
{
    QMLookAndFeel look;
    const juce::Rectangle<int> parent(0, 0, 800, 600);
    const juce::String tip("Cutoff frequency");

    look.tooltipsShown = true;
    const auto layout = look.layoutTooltipText(tip, juce::Colours::black);
    // The tooltip is the laid out text plus 14 px in width and 6 px in height, cut down to whole
    // pixels. The text colour passed to the layout does not affect its size.
    const int w = (int)(layout.getWidth() + 14.0f);
    const int h = (int)(layout.getHeight() + 6.0f);
    // Makes sure the text really was laid out; otherwise the rows would compare boxes of little
    // more than padding.
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 10);

    struct Row
    {
        const char* name;
        juce::Point<int> at;
        juce::Rectangle<int> expected;
    };
    // In the left half the box starts 24 px right of the pointer, and in the right half it ends 12
    // px left of it. It lies 6 px below the pointer in the top half and 6 px above in the bottom
    // half. The result is then kept inside the parent: a pointer at x = -50 gives -26, which
    // becomes 0.
    const Row rows[] = {
        {"top left: right of and below the pointer", {100, 100}, {124, 106, w, h}},
        {"top right: left of the pointer", {600, 100}, {600 - w - 12, 106, w, h}},
        {"bottom left: above the pointer", {100, 500}, {124, 500 - h - 6, w, h}},
        {"bottom right: left of and above", {600, 500}, {600 - w - 12, 500 - h - 6, w, h}},
        {"exact middle counts as the left/top half", {400, 300}, {424, 306, w, h}},
        {"pushed inside at the right edge", {395, 595}, {juce::jmin(419, 800 - w), 595 - h - 6, w, h}},
        {"pushed inside at the left edge", {-50, 10}, {0, 16, w, h}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(look.getTooltipBounds(tip, row.at, parent), row.expected) << row.name;

    // A wide text near the right edge of the left half is pushed back inside.
    const auto wide =
        look.getTooltipBounds(juce::String::repeatedString("long words ", 20), {399, 10}, parent);
    // The box would start at 399 + 24 = 423, so anything wider than 377 px would cross the right
    // edge at 800. Text wraps at 400 px, which with padding allows up to 414.
    EXPECT_LE(wide.getRight(), 800);
    EXPECT_LE(wide.getWidth(), 400 + 14);

    // When switched off, the size must be zero for all the pointer positions; the position of the
    // empty rectangle is left open.
    look.tooltipsShown = false;
    for (const auto& row : rows)
    {
        const auto r = look.getTooltipBounds(tip, row.at, parent);
        EXPECT_EQ(r.getWidth(), 0) << row.name;
        EXPECT_EQ(r.getHeight(), 0) << row.name;
    }
}

TEST(QMLookAndFeelTooltips, DrawsInTheSchemeColoursOnlyWhenShown)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        SkinnedLook sk(skin);
        for (bool shown : {false, true})
        {
            sk.look.tooltipsShown = shown;
            const auto image =
                probes::draw(160, 24, [&](juce::Graphics& g) { sk.look.drawTooltip(g, "Res", 160, 24); });
            if (!shown)
            {
                // drawTooltip is called directly here, so it has to check the switch itself and
                // not rely on the empty bounds.
                EXPECT_TRUE(probes::isEmpty(image, image.getBounds()));
                continue;
            }
            // The full top pixel row must have the outline colour, which is the scheme's
            // tooltipText and not its outline field.
            EXPECT_FLOAT_EQ(probes::share(image, {0, 0, 160, 1}, sk.scheme.tooltipText, 4), 1.0f)
                << "outline";
            // This area lies inside the border and left of the short centred text, so it shows
            // plain background.
            EXPECT_FLOAT_EQ(probes::share(image, {2, 2, 40, 20}, sk.scheme.tooltipBackground, 4), 1.0f);
            // The text sits centred, in the tooltip text colour.
            EXPECT_GT(probes::count(image, {60, 2, 40, 20}, sk.scheme.tooltipText, 60), 5);
        }
    }
}

TEST(QMLookAndFeelWindow, CloseButtonOnlyWithItsRadiiAndColours)
{
    QMLookAndFeel look;
    EXPECT_EQ(look.createDocumentWindowButton(juce::DocumentWindow::minimiseButton), nullptr);
    EXPECT_EQ(look.createDocumentWindowButton(juce::DocumentWindow::maximiseButton), nullptr);
    // The radius is 0.325 of the 20 px side, or 0.3 while pressed. At the 200 px size used below
    // this gives 65 and 60.
    EXPECT_FLOAT_EQ(QMLookAndFeelWindowButton::radiusFor(20.0f, 20.0f, false), 6.5f);
    EXPECT_FLOAT_EQ(QMLookAndFeelWindowButton::radiusFor(20.0f, 20.0f, true), 6.0f);

    for (auto skin : {Skin::dark, Skin::light})
    {
        SkinnedLook sk(skin);
        std::unique_ptr<juce::Button> made(
            sk.look.createDocumentWindowButton(juce::DocumentWindow::closeButton));
        // The cast gives a plain view of the button, while made keeps ownership.
        auto* button = dynamic_cast<QMLookAndFeelWindowButton*>(made.get());
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), "close");
        EXPECT_EQ(button->colour, sk.scheme.accent);
        // The button refers to the same scheme object as the look, so that scheme has to outlive
        // the button.
        EXPECT_EQ(button->colourScheme, &sk.scheme);

        // At 200 x 200: r = 65 (ring 58.5 .. 71.5), pressed r = 60 (ring 54 .. 66).
        button->setSize(200, 200);
        // Highlighting divides each channel by 1.4 and drops the fraction. The dark accent
        // 0xffecc63b (236, 198, 59) becomes (168, 141, 42).
        const auto darker = juce::Colour((juce::uint8)(sk.scheme.accent.getRed() / 1.4f),
                                         (juce::uint8)(sk.scheme.accent.getGreen() / 1.4f),
                                         (juce::uint8)(sk.scheme.accent.getBlue() / 1.4f));
        struct Row
        {
            const char* name;
            bool down, highlighted, enabled;
            int ringAt, fillAt; // x offsets from the centre
            juce::Colour ring;
        };
        // Offset 69 lies in the normal ring but beyond the pressed one, which ends at 66; offset
        // 56 lies in the pressed ring but inside the normal one, which starts at 58.5. That way
        // the sample points tell the two sizes apart. The cast on 0x99 picks the 8-bit overload of
        // withAlpha, as the other one takes a float.
        const Row rows[] = {
            {"normal", false, false, true, 69, 48, sk.scheme.accent},
            {"pressed", true, false, true, 56, 45, sk.scheme.accent},
            {"highlighted", false, true, true, 69, 48, darker},
            {"disabled", false, false, false, 69, 48, sk.scheme.accent.withAlpha((juce::uint8)0x99)},
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE(std::string(probes::skinName(skin)) + ": " + row.name);
            // The enabled state goes through the component because paintButton has no argument for
            // it. Highlighted and down are passed directly, so no mouse events are needed.
            button->setEnabled(row.enabled);
            const auto image = probes::draw(
                200, 200, [&](juce::Graphics& g) { button->paintButton(g, row.highlighted, row.down); });
            EXPECT_LT(distance(probes::average(image, {100 + row.ringAt - 1, 99, 3, 3}), row.ring), 8);
            EXPECT_LT(distance(probes::average(image, {100 + row.fillAt - 1, 99, 3, 3}),
                               sk.scheme.controlBackground),
                      4);
            // At offset 75 the sample is past the outer edge of the larger ring at 71.5, so it
            // must be empty in all four rows.
            EXPECT_TRUE(probes::isEmpty(image, {100 + 75, 99, 3, 3}));
            if (row.down)
            {
                EXPECT_TRUE(probes::isEmpty(image, {100 + 69 - 1, 99, 3, 3})) << "smaller ring while pressed";
            }
            // The cross through the centre in the ring colour.
            EXPECT_LT(distance(probes::average(image, {98, 98, 4, 4}),
                               sk.scheme.controlBackground.overlaidWith(row.ring)),
                      8);
        }
    }
}

TEST(QMLookAndFeelWindow, TitleBarAndCornerResizer)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        SkinnedLook sk(skin);
        // The last argument keeps the window off the desktop; the title bar code just needs an
        // object to draw for.
        juce::DocumentWindow window("ZEZI", juce::Colours::black, 0, false);

        struct Row
        {
            const char* name;
            juce::String title;
            int spaceX, spaceW;
            bool left;
            int textFrom, textTo; // where text pixels may lie
        };
        const juce::String longTitle = juce::String::repeatedString("Rerazozed ZEZI ", 10);
        // The first row centres the text in 20 to 380, so around x = 200, and allows 50 px on
        // either side. The long title has to stay within 20 to 220, which is titleSpaceX plus
        // titleSpaceW.
        const Row rows[] = {
            {"short title centred", "ZEZI", 20, 360, false, 150, 250},
            {"short title on the left", "ZEZI", 20, 360, true, 20, 100},
            {"long title cut, starting at titleSpaceX", longTitle, 20, 200, false, 20, 220},
        };
        for (const auto& row : rows)
        {
            SCOPED_TRACE(row.name);
            window.setName(row.title);
            const auto image =
                probes::draw(400, 30,
                             [&](juce::Graphics& g) {
                                 sk.look.drawDocumentWindowTitleBar(window, g, 400, 30, row.spaceX,
                                                                    row.spaceW, nullptr, row.left);
                             });
            const auto textColour = sk.scheme.text;
            EXPECT_GT(probes::count(image, {row.textFrom, 0, row.textTo - row.textFrom, 30}, textColour, 20),
                      10);
            // Counts text pixels in the strips left and right of the allowed range, for the
            // centred title columns 0 to 149 and 250 to 399. A single one means that the title was
            // misplaced or not cut.
            const int outside = probes::count(image, {0, 0, row.textFrom, 30}, textColour, 20) +
                                probes::count(image, {row.textTo, 0, 400 - row.textTo, 30}, textColour, 20);
            EXPECT_EQ(outside, 0);
            EXPECT_GT(probes::share(image, image.getBounds(), sk.scheme.controlBackground, 4), 0.5f);
        }
        // The long title ends in an ellipsis: its last glyphs sit right before titleSpaceX + titleSpaceW.
        window.setName(longTitle);
        const auto cut =
            probes::draw(400, 30,
                         [&](juce::Graphics& g) {
                             sk.look.drawDocumentWindowTitleBar(window, g, 400, 30, 20, 200, nullptr, false);
                         });
        // Columns 190 to 219 are the last 30 px before the limit of 220, so the cut title must
        // fill its space to the end.
        EXPECT_GT(probes::count(cut, {190, 0, 30, 30}, sk.scheme.text, 20), 2);

        // The image stays 30 px high while the title bar is told its height is 0, so anything
        // painted by mistake would be visible.
        const auto empty =
            probes::draw(400, 30,
                         [&](juce::Graphics& g)
                         { sk.look.drawDocumentWindowTitleBar(window, g, 400, 0, 0, 400, nullptr, false); });
        EXPECT_TRUE(probes::isEmpty(empty, empty.getBounds())) << "nothing at zero height";
    }

    // This look gets no colour scheme: the resizer colour is a fixed white at alpha 0x4c.
    QMLookAndFeel look;
    // The same flag is passed for both mouse states, and both passes expect the same picture, so
    // hovering and dragging must not change the drawing.
    for (bool over : {false, true})
    {
        const auto image =
            probes::draw(20, 20, [&](juce::Graphics& g) { look.drawCornerResizer(g, 20, 20, over, over); });
        // The mark sits in the lower right, so the area from 14 to 18 is filled while the top left
        // 6 x 6 px stay clear.
        EXPECT_LT(distance(probes::average(image, {14, 14, 5, 5}), juce::Colour(0x4cffffff)), 3);
        EXPECT_TRUE(probes::isEmpty(image, {0, 0, 6, 6}));
    }
}
