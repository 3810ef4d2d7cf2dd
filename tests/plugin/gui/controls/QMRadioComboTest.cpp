/*
 * Builds radio combos the way an effect does and checks their layout, clicks, locks, saved state
 * and colours. A click goes through buttonClicked() to the combo's own choice parameter, and the
 * host hears of it only as a pulse on the processor's state-changed parameter. readState() and
 * resetToDefault() go from the parameter side back to the buttons. The fixture's processor
 * supplies the modulation manager and the colour scheme, and outlives the combos made in the test
 * bodies.
 */
#include "plugin/gui/GuiTestSupport.h"

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/ModulationManager.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

namespace
{
class RadioFixture : public ::testing::Test
{
protected:
    ZeziAudioProcessor processor;

    // A radio combo as an effect makes one: its own choice parameter, the row's manager.
    std::unique_ptr<QMRadioCombo> make(int choices, int width, int columns, bool drawable = false)
    {
        // The parameter goes to the combo as a raw pointer and isn't deleted here. With 0 choices
        // it is still built with a count of 1, but its item list stays empty, so the combo gets no
        // buttons.
        auto* p = new QMParameterComboBox("Shape", 0.0f, juce::jmax(1, choices), "Shape");
        juce::StringArray texts;
        for (int i = 0; i < choices; ++i)
            texts.add("C" + juce::String(i + 1));
        p->items = texts;
        p->notAutomatable = true;
        return std::make_unique<QMRadioCombo>("Shape", p, width, processor.modulationManager.get(), columns,
                                              drawable);
    }
};
} // namespace

TEST_F(RadioFixture, ButtonsFillTheColumnsWithOnePixelGaps)
{
    auto combo = make(6, 101, 2);
    ASSERT_EQ(combo->buttons.size(), 6);
    EXPECT_EQ(combo->getHeight(), 80);
    // Buttons run down the first column and then down the second. Across, 101 / 2 gives a step of
    // 50, less 1 px of gap, so 49 wide; down, 80 / 3 gives 26, so 25 high at y 0, 26 and 52.
    const juce::Rectangle<int> expected[] = {{0, 0, 49, 25},  {0, 26, 49, 25},  {0, 52, 49, 25},
                                             {50, 0, 49, 25}, {50, 26, 49, 25}, {50, 52, 49, 25}};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(combo->buttons[i]->getBounds(), expected[i]) << i;

    // Only the block's four outer corners are rounded: buttons 0 and 2 on the left, 3 and 5 on the
    // right. Button 1 touches no corner, so it must not even have the property.
    EXPECT_EQ((int)combo->buttons[0]->getProperties()["topLeftRounding"], 5);
    EXPECT_EQ((int)combo->buttons[2]->getProperties()["bottomLeftRounding"], 5);
    EXPECT_EQ((int)combo->buttons[3]->getProperties()["topRightRounding"], 5);
    EXPECT_EQ((int)combo->buttons[5]->getProperties()["bottomRightRounding"], 5);
    EXPECT_FALSE(combo->buttons[1]->getProperties().contains("topLeftRounding"));
    EXPECT_TRUE(combo->buttons[0]->getToggleState()) << "the parameter's choice is shown";
    EXPECT_EQ(combo->buttons[0]->getRadioGroupId(), 1001);
}

TEST_F(RadioFixture, LockIndicatorSitsInTheMiddleOrAtAThirdForThreeInOneColumn)
{
    struct Case
    {
        int choices, width, columns;
        juce::Rectangle<int> lock;
    };
    // The 10 px lock is centred: (101 - 10) / 2 = 45 across, (80 - 10) / 2 = 35 down. Three
    // buttons in one column would put it over the middle one, so there its centre moves up to 80 /
    // 3 = 26, which makes y 21.
    const Case cases[] = {
        {3, 80, 1, {35, 21, 10, 10}}, {6, 101, 2, {45, 35, 10, 10}}, {4, 80, 1, {35, 35, 10, 10}}};
    for (const auto& c : cases)
    {
        auto combo = make(c.choices, c.width, c.columns);
        // The lock is looked up as the last child, which in JUCE is also the frontmost, so a child
        // added after it would break this lookup.
        const auto* lock = combo->getChildComponent(combo->getNumChildComponents() - 1);
        EXPECT_EQ(lock->getBounds(), c.lock) << c.choices << " in " << c.columns;
    }
}

TEST_F(RadioFixture, AClickSetsOnlyTheOwnParameterAndPulsesStateChangedOnce)
{
    auto combo = make(6, 101, 2);
    ASSERT_NE(processor.stateChangedParameter, nullptr);
    ParameterRecorder own(*combo->getParameter());
    ParameterRecorder stateChanged(*processor.stateChangedParameter);

    combo->buttonClicked(combo->buttons[4]);
    EXPECT_EQ(combo->getParameter()->getScaledValue(), 4.0f);
    // Six choices span 0 to 5, so choice 4 is stored as 4 / 5 = 0.8.
    EXPECT_NEAR(combo->getParameter()->getValue(), 0.8f, 1e-6f);
    EXPECT_TRUE(own.events.empty()) << "the choice itself is not a host parameter";
    EXPECT_EQ(stateChanged.events, statePulseEvents());

    juce::ToggleButton stranger;
    // A button the combo doesn't own changes no value and sends no second pulse; the event count
    // stays at that of one click.
    combo->buttonClicked(&stranger);
    EXPECT_EQ(combo->getParameter()->getScaledValue(), 4.0f);
    EXPECT_EQ(stateChanged.events.size(), statePulseEvents().size());
}

TEST_F(RadioFixture, RightClickTogglesTheLockAndPressesNoButton)
{
    auto combo = make(6, 101, 2);
    auto& p = *combo->getParameter();
    auto* button = combo->buttons[3];
    // juce::Button makes mouseDown and mouseUp protected, while juce::Component has them public,
    // so the calls go through the base class.
    juce::Component& asComponent = *button;

    asComponent.mouseDown(mouseEventOn(*button, rightButton()));
    asComponent.mouseUp(mouseEventOn(*button, rightButton()));
    EXPECT_FALSE(button->getToggleState());
    EXPECT_FALSE(button->isDown());

    // The combo hears its buttons' mouse events and its own.
    combo->mouseDown(mouseEventOn(*button, rightButton()));
    EXPECT_TRUE(p.locked);
    // The lock toggles once per right click, whether the event comes from a button or from the
    // combo. The left click that follows must leave it as it is.
    combo->mouseDown(mouseEventOn(*combo, rightButton()));
    EXPECT_FALSE(p.locked);
    combo->mouseDown(mouseEventOn(*combo, leftButton()));
    EXPECT_FALSE(p.locked);
    EXPECT_EQ(p.getScaledValue(), 0.0f);
}

// A saved "combo" element: a bad "value" is ignored, "locked" is read anyway, and a good value sets both the
// scaled and the normalised value.
TEST_F(RadioFixture, ReadStateTakesOnlyAUsableValueAndAlwaysTheLock)
{
    struct Case
    {
        const char* name;
        const char* value; // nullptr: absent
        bool locked;
        float expectedScaled;
    };
    // Only whole numbers from 0 to 5 are usable. Anything else leaves the 1.0 set beforehand, and
    // "2.5" is refused, not cut down to 2.
    const Case cases[] = {
        {"valid", "3", true, 3.0f},         {"absent", nullptr, true, 1.0f},
        {"minus one", "-1", true, 1.0f},    {"negative", "-4", false, 1.0f},
        {"button count", "6", true, 1.0f},  {"too large", "99999999999", true, 1.0f},
        {"non-numeric", "abc", true, 1.0f}, {"empty", "", false, 1.0f},
        {"fraction", "2.5", true, 1.0f},    {"last button", "5", false, 5.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto combo = make(6, 101, 2);
        auto& p = *combo->getParameter();
        p.setScaledValue(1.0f, true);
        juce::XmlElement combos("combos");
        // Another combo's element comes first with a usable value, so taking the first element
        // instead of the one with the matching name would give 4.
        auto* other = combos.createNewChildElement("combo");
        other->setAttribute("name", "Other");
        other->setAttribute("value", 4);
        auto* mine = combos.createNewChildElement("combo");
        mine->setAttribute("name", "Shape");
        if (c.value != nullptr)
            mine->setAttribute("value", c.value);
        // "C2" names choice 1, so the cases that expect 3 and 5 also show that the number wins
        // over the name.
        mine->setAttribute("namedValue", "C2");
        if (c.locked)
            mine->setAttribute("locked", 1);

        combo->readState(combos);
        EXPECT_EQ(p.getScaledValue(), c.expectedScaled);
        EXPECT_NEAR(p.getValue(), c.expectedScaled / 5.0f, 1e-6f);
        EXPECT_EQ(p.lockedInState, c.locked);
        // setScaledValue() above moved the parameter but not the buttons, so where nothing is
        // read, button 0 stays lit although the parameter holds 1. This works because no usable
        // value in the table is 1.
        const int shown = c.expectedScaled == 1.0f ? 0 : (int)c.expectedScaled; // unread: the built choice
        EXPECT_TRUE(combo->buttons[shown]->getToggleState());
    }

    auto combo = make(6, 101, 2);
    combo->readState(juce::XmlElement("combos")); // no element of its own: nothing
    EXPECT_EQ(combo->getParameter()->getScaledValue(), 0.0f);
}

TEST_F(RadioFixture, ResetShowsTheDefault)
{
    auto combo = make(4, 80, 1);
    auto& p = *combo->getParameter();
    // The default is normalised: 1.0 of four choices is scaled value 3, the last button. The click
    // on button 1 first gives the reset something to undo.
    p.defaultValue = 1.0f;
    combo->buttonClicked(combo->buttons[1]);
    combo->resetToDefault();
    EXPECT_EQ(p.getScaledValue(), 3.0f);
    EXPECT_TRUE(combo->buttons[3]->getToggleState());
}

TEST_F(RadioFixture, BadShapesNeverCrash)
{
    struct Case
    {
        int choices, width, columns;
    };
    // Column counts are brought into range: 0 and -2 must come out as at least 1, and 7 as at most
    // the 3 choices. Widths of 0 and 1 leave no room for buttons, yet the buttons must still
    // exist.
    const Case cases[] = {{0, 80, 1}, {1, 80, 1}, {3, 80, 0}, {3, 80, -2},
                          {3, 80, 7}, {5, 0, 2},  {5, 1, 2},  {5, 10000, 2}};
    for (const auto& c : cases)
    {
        // Odd choice counts also take the drawable variant, so both kinds meet bad shapes.
        auto combo = make(c.choices, c.width, c.columns, c.choices % 2 == 1);
        EXPECT_EQ(combo->buttons.size(), c.choices);
        EXPECT_GE(combo->getColumns(), 1);
        EXPECT_LE(combo->getColumns(), juce::jmax(1, c.choices));
        combo->setTooltip("tip");
        combo->resetToDefault();
        EXPECT_TRUE(probes::render(*combo).isValid());
    }
    // Without a parameter there are no choices to show, and reset and read must simply return.
    QMRadioCombo orphan("none", nullptr, 80, nullptr, 2, false);
    orphan.resetToDefault();
    orphan.readState(juce::XmlElement("combos"));
    EXPECT_EQ(orphan.buttons.size(), 0);
}

TEST_F(RadioFixture, TheLookTakesTheProcessorsColourScheme)
{
    auto combo = make(3, 80, 1);
    auto* look = dynamic_cast<QMLookAndFeel*>(&combo->buttons[0]->getLookAndFeel());
    ASSERT_NE(look, nullptr);
    // The address is compared, not the colours: the look refers to the processor's scheme itself,
    // so a later change of mode reaches it.
    EXPECT_EQ(look->colourScheme, &processor.colourScheme);
}

TEST_F(RadioFixture, Gallery)
{
    for (const auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        processor.colourScheme.setDarkMode(skin == probes::Skin::dark);
        auto combo = make(6, 101, 2);
        combo->buttonClicked(combo->buttons[2]);
        // buttonClicked() was called directly, so JUCE hasn't toggled the button. It is lit by
        // hand, without a notification that would count as another click.
        combo->buttons[2]->setToggleState(true, juce::dontSendNotification);
        writeGalleryImage(juce::String("radiocombo_") + probes::skinName(skin),
                          probes::render(*combo, processor.colourScheme.panelBackground));
    }
}
