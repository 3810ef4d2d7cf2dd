/*
 * Tests the combo box control in both directions: a chosen item becomes a parameter value between
 * 0 and 1, and a parameter value or a saved item text becomes a selection. The value is the index
 * divided by the number of items less one, so the expected numbers depend on how many items a test
 * asks for. Each control is built by the fixture for its modulator, which counts the changes it
 * hears.
 */
#include "plugin/gui/GuiTestSupport.h"
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/ModulationComboBox.h"

using namespace modcontrols_test;

namespace
{
class ModulationComboFixture : public ControlsFixture
{
protected:
    // Items must not exceed seven, the number of names in the array, or the loop reads past its
    // end. The returned control has to be destroyed before the fixture's modulator, which holds
    // when it is a local of the test.
    std::unique_ptr<ModulationComboBox> make(int items = 5, float defaultValue = 0.0f)
    {
        auto* p = new QMParameterComboBox("Shape", defaultValue, items, "xml");
        const char* names[] = {"Sine", "Tri", "Saw", "Square", "Noise", "Six", "Seven"};
        for (int i = 0; i < items; ++i)
            p->setItemText(i, names[i]);
        return std::make_unique<ModulationComboBox>("Shape", p, &modulator, rowPointer());
    }

    ComboModulator modulator{row(), nullptr};
};
} // namespace

TEST_F(ModulationComboFixture, AChosenIndexBecomesItsShareOfTheList)
{
    auto combo = make(5);
    ParameterRecorder stateChanged(*processor->stateChangedParameter);
    struct Case
    {
        int index;
        float value;
    };
    // Starts at 4 because the default already selects index 0, and choosing the current item again
    // would notify nobody. Each index differs from the one before, so four choices make four
    // changes. With five items, index 1 gives 1 / 4 = 0.25.
    for (const auto& c : {Case{4, 1.0f}, Case{2, 0.5f}, Case{0, 0.0f}, Case{1, 0.25f}})
    {
        SCOPED_TRACE(c.index);
        // Emptied in each pass, so the comparison sees the pulse of one choice only.
        stateChanged.events.clear();
        combo->comboBox->setSelectedItemIndex(c.index, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(combo->getParameter()->getValue(), c.value);
        EXPECT_EQ(combo->getParameter()->getScaledValue(), (float)c.index);
        EXPECT_TRUE(combo->comboBox->pendingUserChange);
        EXPECT_EQ(stateChanged.events, statePulseEvents());
    }
    EXPECT_EQ(modulator.comboChanges, 4) << "the owner hears every change";
}

TEST_F(ModulationComboFixture, TheTreeExpandedAndCollapsed)
{
    auto combo = make();
    EXPECT_EQ(combo->getBounds(), juce::Rectangle<int>(0, 0, 20, 33));
    EXPECT_EQ(combo->nameLabel.getBounds(), juce::Rectangle<int>(3, 3, 14, 4));
    EXPECT_EQ(combo->comboBox->getBounds(), juce::Rectangle<int>(3, 7, 14, 20));
    EXPECT_EQ(combo->comboBox->lockIndicator->getPosition(), juce::Point<int>(10, 0));
    EXPECT_EQ(combo->comboBox->iconText, "Q");
    EXPECT_EQ(combo->comboBox->getNumItems(), 5);
    EXPECT_EQ(combo->nameLabel.getText(), "Shape");
    EXPECT_EQ(combo->shortLabel.getText(), "S");
    // Four pixels cannot show a line of the 12-point name: it stays hidden rather than drawing dots.
    EXPECT_FALSE(combo->nameLabel.isVisible());
    EXPECT_FALSE(combo->shortLabel.isVisible());
    EXPECT_FALSE(combo->getParameter()->isAutomatable());

    combo->setMinimised(true, false);
    // Only the width shrinks, from 20 to 14; the height stays at 33.
    EXPECT_EQ(combo->getBounds(), juce::Rectangle<int>(0, 0, 14, 33));
    EXPECT_FALSE(combo->nameLabel.isVisible());
    EXPECT_FALSE(combo->comboBox->isVisible());

    combo->setMinimised(false, false);
    EXPECT_EQ(combo->getBounds(), juce::Rectangle<int>(0, 0, 20, 33));
    EXPECT_FALSE(combo->nameLabel.isVisible());
    EXPECT_TRUE(combo->comboBox->isVisible());
    EXPECT_FALSE(combo->shortLabel.isVisible());
}

TEST_F(ModulationComboFixture, ReadingAStateSelectsByItemText)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attrs;
        float expected;
        bool locked;
    };
    // The default of 0.75 is index 3, "Square", which no case names, so 0.75 means that the
    // default was kept. "Saw" is index 2, hence 2 / 4 = 0.5. An unknown text does not keep the
    // default but falls to index 0.
    const Case cases[] = {
        {"present", {{"namedValue", "Saw"}, {"locked", "1"}}, 0.5f, true},
        {"sentinel notfound", {{"namedValue", "notfound"}, {"locked", "1"}}, 0.75f, true},
        {"absent", {{"locked", "0"}}, 0.75f, false},
        {"unknown item selects the first", {{"namedValue", "Wobble"}}, 0.0f, false},
        {"locked missing", {{"namedValue", "Noise"}}, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto combo = make(5, 0.75f);
        combo->getParameter()->locked = true;
        combo->readFromXml(*savedChild("Shape", c.attrs));
        EXPECT_FLOAT_EQ(combo->getParameter()->getValue(), c.expected);
        // Turns the value back into an index by rounding: 0.75 * 4 + 0.5 = 3.5, cut to 3.
        EXPECT_EQ(combo->comboBox->getSelectedItemIndex(), (int)(c.expected * 4.0f + 0.5f));
        EXPECT_EQ(combo->getParameter()->locked, c.locked);
    }
    auto combo = make(5, 0.75f);
    combo->readFromXml(*savedChild("Other", {{"namedValue", "Sine"}}));
    EXPECT_FLOAT_EQ(combo->getParameter()->getValue(), 0.75f) << "another control's child";
}

TEST_F(ModulationComboFixture, RefreshFromParameterSelectsNothingForAValueOutsideTheItems)
{
    auto combo = make(3);
    combo->getParameter()->setValue(1.0f);
    combo->refreshFromParameter();
    EXPECT_EQ(combo->comboBox->getSelectedItemIndex(), 2);
    // Fewer items in the box than the parameter names.
    combo->comboBox->clear(juce::dontSendNotification);
    combo->comboBox->addItem("only", 1);
    // The parameter still holds 1.0, which means index 2 of its three items, but the box now has
    // only index 0. JUCE reports -1 when nothing is selected.
    combo->refreshFromParameter();
    EXPECT_EQ(combo->comboBox->getSelectedItemIndex(), -1);
}
