/*
 * Renders the rounded panel at fixed sizes and checks which areas are filled, which stay
 * transparent and where the title sits. The flags and the panel colour are set on the component
 * before it is rendered, and the tests then read the picture in strips, since the rounded corners
 * rule out one check over the whole panel. The title rule and the label are tested apart from the
 * fill, with no panel colour set.
 */
#include "gui/QMRoundedComponent.h"
#include "support/DrawingProbes.h"

#include <gtest/gtest.h>

using probes::Skin;

namespace
{
const juce::Colour panelColour(0xff336699);

// True only if every pixel in the area matches within a tolerance of 4, so the areas passed in
// must keep clear of curves.
bool filled(const juce::Image& image, juce::Rectangle<int> area)
{
    return probes::share(image, area, panelColour, 4) == 1.0f;
}
} // namespace

TEST(QMRoundedComponent, PaintsTheRoundedPanelAboveAnUnpaintedStrip)
{
    struct Row
    {
        const char* name;
        bool insetLeft, insetRight, squareTop;
        juce::Rectangle<int> panel; // expected filled rectangle
    };
    // The panel is the component's height less 16: 144 - 16 = 128. Each inset takes 16 px from its
    // side, so both together leave 474 - 32 = 442.
    const Row rows[] = {
        {"no flags: 474 x 128 at the top", false, false, false, {0, 0, 474, 128}},
        {"both insets", true, true, false, {16, 0, 442, 128}},
        {"left inset", true, false, false, {16, 0, 458, 128}},
        {"right inset", false, true, false, {0, 0, 458, 128}},
        {"square top", false, false, true, {0, 0, 474, 128}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        QMRoundedComponent panel;
        panel.setColour(juce::Slider::backgroundColourId, panelColour);
        panel.insetLeft = row.insetLeft;
        panel.insetRight = row.insetRight;
        panel.squareTop = row.squareTop;
        panel.setSize(474, 144);
        const auto image = probes::render(panel);

        const auto p = row.panel;
        // The inset of 6 keeps the check clear of the rounded corners. It also skips the outer
        // rows, so the top edge is checked separately between the corners.
        EXPECT_TRUE(filled(image, p.reduced(6)));
        EXPECT_TRUE(filled(image, {p.getX() + 6, 0, p.getWidth() - 12, 2})) << "top edge";
        EXPECT_TRUE(probes::isEmpty(image, {0, 128, 474, 16})) << "bottom 16 px";
        // Outside the insets nothing is painted (an empty area passes).
        EXPECT_TRUE(probes::isEmpty(image, {0, 0, p.getX(), 128}));
        EXPECT_TRUE(probes::isEmpty(image, {p.getRight(), 0, 474 - p.getRight(), 128}));
        // Corner pixels: round unless the top is square; the bottom corners always round.
        const auto topLeft = juce::Rectangle<int>(p.getX(), 0, 1, 1);
        if (row.squareTop)
        {
            EXPECT_TRUE(filled(image, topLeft));
        }
        else
        {
            EXPECT_LT(probes::average(image, topLeft).getAlpha(), 128);
        }
        // An alpha below 128 means that less than half of the corner pixel is covered, which
        // allows for a softened edge.
        EXPECT_LT(probes::average(image, {p.getX(), 127, 1, 1}).getAlpha(), 128);
        EXPECT_LT(probes::average(image, {p.getRight() - 1, 127, 1, 1}).getAlpha(), 128);
    }
}

TEST(QMRoundedComponent, TitleRuleLabelAndNoColour)
{
    for (auto skin : {Skin::dark, Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        auto scheme = probes::makeScheme(skin);

        // Without a panel colour nothing is filled; the rule needs both the scheme and the flag.
        struct Row
        {
            bool linked, rule, expectRule;
        };
        // The first two rows each lack one of the two conditions and must leave the image wholly
        // transparent.
        for (const auto row : {Row{false, true, false}, Row{true, false, false}, Row{true, true, true}})
        {
            QMRoundedComponent panel;
            // The panel holds only a pointer, so scheme is declared outside this loop and outlives
            // each panel.
            panel.colourScheme = row.linked ? &scheme : nullptr;
            panel.showTitleRule = row.rule;
            panel.setSize(200, 100);
            const auto image = probes::render(panel);
            if (!row.expectRule)
            {
                EXPECT_TRUE(probes::isEmpty(image, image.getBounds()));
            }
            else
            {
                // A 1 px line on y = 32, half on rows 31 and 32.
                EXPECT_LT(probes::average(image, {0, 31, 200, 2}).getAlpha(), 160);
                // Two rows of 200 pixels make 400 at half alpha; the bound of 300 leaves room for
                // the rule's ends.
                EXPECT_GT(probes::count(image, {0, 31, 200, 2},
                                        scheme.controlBackground.withAlpha((juce::uint8)0x80), 8),
                          300);
                EXPECT_TRUE(probes::isEmpty(image, {0, 0, 200, 30}));
            }
        }
    }

    QMRoundedComponent panel;
    auto& label = *panel.titleLabel;
    EXPECT_EQ(label.getParentComponent(), &panel);
    EXPECT_TRUE(label.isVisible());
    EXPECT_TRUE(label.getFont().isBold());
    EXPECT_FLOAT_EQ(label.getFont().getHeight(), 14.0f);
    EXPECT_EQ(label.getJustificationType(), juce::Justification(juce::Justification::right));
    EXPECT_FALSE(label.isEditable());
    EXPECT_EQ(label.findColour(juce::Label::textColourId).getARGB(), 0xffd3d3d3u);
    struct Size
    {
        int width;
        juce::Rectangle<int> bounds;
    };
    // The label keeps its 100 x 25 size and sits 10 px from the right edge: 474 - 10 - 100 = 364.
    // On a narrow panel x goes negative instead of the label shrinking, as in 100 - 110 = -10.
    for (const auto s :
         {Size{474, {364, 4, 100, 25}}, Size{100, {-10, 4, 100, 25}}, Size{0, {-110, 4, 100, 25}}})
    {
        panel.setSize(s.width, 144);
        EXPECT_EQ(label.getBounds(), s.bounds) << s.width;
    }
}
