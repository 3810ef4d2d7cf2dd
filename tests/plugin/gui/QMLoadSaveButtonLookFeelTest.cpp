/*
 * Checks how the look paints a text button's body and picks its font. The shape tests set the fill
 * colour and, where wanted, the rounding properties, render the button and look at corner pixels,
 * the flat middle or an image left empty. The last test reads the look's colours and font
 * directly, without painting.
 */
#include "gui/QMLoadSaveButtonLookFeel.h"
#include "plugin/gui/ButtonLookTestSupport.h"

using namespace buttonlooks;

namespace
{
const juce::Colour body(0xff3070d0);
} // namespace

TEST(QMLoadSaveButtonLookFeel, RoundingPropertiesPickTheRoundSide)
{
    struct Row
    {
        const char* name;
        // An empty var means the property is never set on the button, which is a different case
        // from setting it to a low number.
        juce::var left, right;
        bool leftRound, rightRound;
    };
    const Row rows[] = {
        {"none: square", {}, {}, false, false},
        {"left", 6, {}, true, false},
        {"right", {}, 6, false, true},
        {"both: the left wins", 6, 6, true, false},
        {"below one counts as none", 0.5, -3, false, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        QMLoadSaveButtonLookFeel look(juce::Colours::red);
        look.fillColour = body;
        juce::TextButton button;
        button.setSize(60, 20);
        if (!row.left.isVoid())
            button.getProperties().set("leftRounding", row.left);
        if (!row.right.isVoid())
            button.getProperties().set("rightRounding", row.right);
        const auto out = renderWithLook(button, look);

        // Rounding a side leaves its outermost corner pixels empty, so the top and bottom corner
        // must agree with the row.
        EXPECT_EQ(probes::isEmpty(out, {0, 0, 1, 1}), row.leftRound);
        EXPECT_EQ(probes::isEmpty(out, {0, 19, 1, 1}), row.leftRound);
        EXPECT_EQ(probes::isEmpty(out, {59, 0, 1, 1}), row.rightRound);
        EXPECT_EQ(probes::isEmpty(out, {59, 19, 1, 1}), row.rightRound);
        // The whole height from x 8 to 51 must be filled, 880 pixels in all, so rounding may reach
        // no further than 8 px in from either side.
        EXPECT_EQ(probes::count(out, {8, 0, 44, 20}, body, 2), 44 * 20) << "flat middle";
    }
}

TEST(QMLoadSaveButtonLookFeel, DrawsNothingWithoutAFillColourOrRoom)
{
    struct Row
    {
        const char* name;
        int w, h;
        juce::Colour fill;
    };
    const Row rows[] = {
        {"fill colour never set", 60, 20, juce::Colour(0x00000000)},
        {"one px wide", 1, 20, body},
        {"one px high", 60, 1, body},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        QMLoadSaveButtonLookFeel look;
        if (row.fill.getAlpha() != 0)
            look.fillColour = row.fill;
        // The button has a text, so an empty image shows that the label is left out along with the
        // body.
        juce::TextButton button("Load");
        button.setSize(row.w, row.h);
        const auto out = renderWithLook(button, look);
        EXPECT_TRUE(probes::isEmpty(out, out.getBounds()));
    }
}

TEST(QMLoadSaveButtonLookFeel, TextColoursStartClearAndFontFollowsHeight)
{
    QMLoadSaveButtonLookFeel look(juce::Colour(0xff123456));
    // The constructor's colour goes to mainColour alone. fillColour stays clear, and a button with
    // a clear fill draws nothing.
    EXPECT_EQ(look.mainColour, juce::Colour(0xff123456));
    EXPECT_EQ(look.fillColour, juce::Colour(0x00000000));
    for (int id : {juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                   juce::TextButton::textColourOnId, juce::TextButton::textColourOffId})
        EXPECT_EQ(look.findColour(id), juce::Colour(0x00000000)) << std::hex << id;

    juce::TextButton button;
    struct Row
    {
        float scale;
        int height;
        float expected;
    };
    // The font is half the button height times the scale: 20 * 0.5 * 2 = 20. A height of 0 ends at
    // the lower limit 0.1, 50000 would give 25000 and stops at 10000, and a NaN scale counts as 1.
    for (auto row : {Row{1.0f, 20, 10.0f}, Row{2.0f, 20, 20.0f}, Row{1.0f, 0, 0.1f},
                     Row{1.0f, 50000, 10000.0f}, Row{NAN, 20, 10.0f}})
    {
        look.fontHeightScale = row.scale;
        EXPECT_FLOAT_EQ(look.getTextButtonFont(button, row.height).getHeight(), row.expected);
        EXPECT_FLOAT_EQ(look.buttonFont.getHeight(), row.expected) << "kept in the look's font";
    }
}
