/*
 * Builds modulation sliders over different kinds of parameter and checks that knob, labels,
 * parameter and pin stay in step. Values are pushed in from each side, by knob moves, clicks,
 * typed text, saved XML and rebinding, and then read back from the others. Many tests walk a table
 * of cases, with a trace naming the case that fails. Others look at lifetime: what a slider takes
 * with it when destroyed, and what it must leave to the owner of a shared parameter.
 */
#include "plugin/gui/GuiTestSupport.h"
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectSlider.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterIntRange.h"
#include "processor/parameters/QMParameterModulationFrequency.h"
#include "processor/parameters/QMPitchParameters.h"

#include <cmath>
#include <typeindex>

using namespace modcontrols_test;

namespace
{
class ModulationSliderFixture : public ControlsFixture
{
protected:
    // No parameter is passed in, so the constructor makes one according to the name. The identity
    // maps leave values unscaled, which is why a number such as 0.25 can be compared directly on
    // the knob and on the parameter.
    std::unique_ptr<ModulationSlider> make(const juce::String& name, float defaultValue = 0.5f,
                                           const juce::String& xml = "xml")
    {
        return std::make_unique<ModulationSlider>(name, "", identityMap, identityMap, defaultValue,
                                                  &modulator, rowPointer(), xml);
    }

    // A fixture member, so it outlives the sliders local to a test that were given its address.
    TestModulator modulator{row(), nullptr};
};
} // namespace

TEST_F(ModulationSliderFixture, TheNameChoosesKindDefaultAndXmlName)
{
    struct Case
    {
        const char* name;
        const char* xml;
        float passedDefault;
        // A type_index can be stored in a table and compared, which a bare type_info cannot be so
        // easily.
        std::type_index kind;
        const char* displayName;
        const char* xmlName;
        float expectedDefault; // < 0: whatever the kind sets
    };
    // Passing "xml" makes the name the key, as for GAIN; START keeps a given "Start2", while FREQ
    // and PHASE ignore what is passed. The default behaves likewise: FREQ lands on 0.3688 for both
    // 0.9 and 0.1, while DUR and GAIN keep theirs. Matching is case sensitive: "Freq" is an
    // ordinary parameter with key "FreqX" and default 0.4.
    const Case cases[] = {
        {"FREQ", "xml", 0.9f, typeid(QMParameterModulationFrequency), "FREQ", "FREQ", 0.3688f},
        {"FREQ", "Other", 0.1f, typeid(QMParameterModulationFrequency), "FREQ", "FREQ", 0.3688f},
        {"DUR", "xml", 0.2f, typeid(QMParameterModulationFrequency), "DUR", "DUR", 0.2f},
        {"AMP", "xml", 0.1f, typeid(QMParameterPercentBipolar), "AMP", "AMP", 0.625f},
        {"PHASE", "Ph", 0.7f, typeid(QMParameterPercent), "PHASE", "PHASE", 0.0f},
        {"LENGTH", "xml", 0.3f, typeid(QMParameterIntRange), "LENGTH", "LENGTH", 1.0f},
        {"START", "Start2", 0.3f, typeid(QMParameterIntRange), "START", "Start2", 1.0f},
        {"SHIFT", "xml", 0.3f, typeid(QMPitchShiftParam), "Pitch Shift", "PShift", -1.0f},
        {"GAIN", "xml", 0.3f, typeid(QMParameter), "GAIN", "GAIN", 0.3f},
        {"Freq", "FreqX", 0.4f, typeid(QMParameter), "Freq", "FreqX", 0.4f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " / " + c.xml);
        auto slider = make(c.name, c.passedDefault, c.xml);
        auto* p = slider->getParameter();
        ASSERT_NE(p, nullptr);
        // typeid of the dereferenced pointer gives the dynamic type, so the exact class is
        // required and a subclass of it would fail.
        EXPECT_EQ(std::type_index(typeid(*p)), c.kind);
        EXPECT_EQ(p->displayName, c.displayName);
        EXPECT_EQ(p->xmlKey, c.xmlName);
        // SHIFT carries -1 and skips these checks. PHASE expects 0.0, which still counts as a
        // value to check.
        if (c.expectedDefault >= 0.0f)
        {
            EXPECT_NEAR(p->getDefaultValue(), c.expectedDefault, 1e-6f);
            EXPECT_NEAR(p->getValue(), c.expectedDefault, 1e-6f);
            EXPECT_NEAR(slider->knob->getValue(), c.expectedDefault, 1e-6);
        }
        // A parameter the slider makes for itself is not open to automation; the host parameter
        // test below expects the opposite for one handed in.
        EXPECT_FALSE(p->isAutomatable());
        auto* pin = slider->getPin();
        ASSERT_NE(pin, nullptr);
        EXPECT_TRUE(pin->isControlPin);
        // The links run in more than one direction: the knob knows its pin and the parameter knows
        // its knob.
        EXPECT_EQ(slider->knob->getCompanion(), pin);
        EXPECT_EQ(p->attachedControl, slider->knob.get());
    }
}

TEST_F(ModulationSliderFixture, TheExpandedTreeHasThePartsWhereTheyBelong)
{
    auto slider = make("RATE", 0.25f);
    EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(0, 0, 64, 83));
    EXPECT_EQ(slider->nameLabel.getBounds(), juce::Rectangle<int>(3, 6, 58, 12));
    // The one-letter label starts at the same point as the full name, so the two must not be
    // visible together.
    EXPECT_EQ(slider->shortLabel.getBounds(), juce::Rectangle<int>(3, 6, 58, 14));
    // Centred: 7 + 50 + 7 = 64. The knob ends at y = 71, so the value label starting at 68
    // overlaps its bottom 3 px.
    EXPECT_EQ(slider->knob->getBounds(), juce::Rectangle<int>(7, 21, 50, 50));
    EXPECT_EQ(slider->valueLabel.getBounds(), juce::Rectangle<int>(2, 68, 58, 15));
    EXPECT_TRUE(slider->nameLabel.isVisible());
    EXPECT_FALSE(slider->shortLabel.isVisible());
    EXPECT_TRUE(slider->knob->isVisible());
    EXPECT_TRUE(slider->valueLabel.isVisible());
    EXPECT_EQ(slider->nameLabel.getText(), "RATE");
    EXPECT_EQ(slider->shortLabel.getText(), "R");
    EXPECT_EQ(slider->valueLabel.getText(), slider->getParameter()->getCurrentValueText(3));
    EXPECT_EQ(slider->knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(slider->knob->findColour(juce::Slider::thumbColourId), juce::Colour(0xff7272ff));
    // The collapsed size is known before the slider is ever collapsed: 24 px wide, with the height
    // unchanged at 83.
    EXPECT_TRUE(slider->areSizesStored());
    EXPECT_EQ(slider->minimisedWidth, 24.0f);
    EXPECT_EQ(slider->minimisedHeight, 83.0f);
}

TEST_F(ModulationSliderFixture, CollapsingShowsTheLetterAndBarOnlyWithAPin)
{
    struct Case
    {
        const char* name;
        // The inputs of a case: whether the slider has a pin, whether it is in compact form, and
        // which state it is switched to.
        bool withPin, compact, collapsed;
        juce::Rectangle<int> bounds;
        bool nameShown, shortShown, knobShown, valueShown;
        juce::Rectangle<int> nameBounds, shortBounds, knobBounds; // empty: not checked
    };
    // Collapsed with a pin, the bar is 8 px wide and centred in 24 (8 + 8 + 8), and it ends at 6 +
    // 62 = 68, exactly where the letter begins. Compact form shows no knob in either state and is
    // 20 px high instead of 83.
    const Case cases[] = {
        {"collapsed with pin",
         true,
         false,
         true,
         {0, 0, 24, 83},
         false,
         true,
         true,
         false,
         {},
         {0, 68, 24, 14},
         {8, 6, 8, 62}},
        {"collapsed without pin", false, false, true, {0, 0, 24, 83}, false, false, false, false, {}, {}, {}},
        {"compact expanded",
         true,
         true,
         false,
         {0, 0, 64, 20},
         true,
         false,
         false,
         true,
         {3, 7, 58, 14},
         {},
         {}},
        {"compact collapsed",
         true,
         true,
         true,
         {0, 0, 24, 20},
         false,
         true,
         false,
         false,
         {},
         {0, 7, 24, 14},
         {}},
        {"expanded again",
         true,
         false,
         false,
         {0, 0, 64, 83},
         true,
         false,
         true,
         true,
         {3, 6, 58, 12},
         {},
         {7, 21, 50, 50}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ModulationSlider> slider;
        // The pinless slider gets a finished parameter but neither a modulator nor a row.
        if (c.withPin)
            slider = make("RATE");
        else
            slider = std::make_unique<ModulationSlider>(
                "RATE", new QMParameter("RATE", 0.5f, identityMap, identityMap, "", "xml"), nullptr, nullptr,
                false);
        // Has to be set before setMinimised, since that call does the layout being checked.
        slider->compact = c.compact;
        // Expanded cases are collapsed first, so they test the way back and not the layout the
        // constructor made.
        if (!c.collapsed)
            slider->setMinimised(true, false);
        // The second argument forces a layout even if the state is unchanged; without it a
        // repeated call moves nothing, as the skin test below shows.
        slider->setMinimised(c.collapsed, true);
        EXPECT_EQ(slider->getBounds(), c.bounds);
        EXPECT_EQ(slider->nameLabel.isVisible(), c.nameShown);
        EXPECT_EQ(slider->shortLabel.isVisible(), c.shortShown);
        EXPECT_EQ(slider->knob->isVisible(), c.knobShown);
        EXPECT_EQ(slider->valueLabel.isVisible(), c.valueShown);
        if (!c.nameBounds.isEmpty())
        {
            EXPECT_EQ(slider->nameLabel.getBounds(), c.nameBounds);
        }
        if (!c.shortBounds.isEmpty())
        {
            EXPECT_EQ(slider->shortLabel.getBounds(), c.shortBounds);
        }
        if (!c.knobBounds.isEmpty())
        {
            EXPECT_EQ(slider->knob->getBounds(), c.knobBounds);
        }
    }
}

TEST_F(ModulationSliderFixture, TheCollapsedBarTakesItsBackgroundFromTheSkin)
{
    for (bool dark : {true, false})
    {
        // The skin is chosen before the slider is built and collapsed, so each pass gets its
        // colours from the scheme then in force.
        processor->colourScheme.setDarkMode(dark);
        auto slider = make("RATE");
        slider->setMinimised(true, false);
        EXPECT_EQ(slider->knob->getSliderStyle(), juce::Slider::LinearBarVertical);
        EXPECT_EQ(slider->knob->findColour(juce::Slider::backgroundColourId),
                  juce::Colour(dark ? 0xff222222 : 0xffdddddd));
        EXPECT_EQ(slider->knob->findColour(juce::Slider::rotarySliderFillColourId),
                  processor->colourScheme.accent);
        // Fully transparent text keeps the slider's own number from being drawn over the narrow
        // bar.
        EXPECT_EQ(slider->knob->findColour(juce::Slider::textBoxTextColourId).getAlpha(), 0);
        // Unchanged state and no force: nothing moves.
        slider->knob->setBounds(1, 1, 1, 1);
        // The 1 x 1 bounds serve as a marker: a second layout would put the bar back to its 8 x 62
        // place and overwrite them.
        slider->setMinimised(true, false);
        EXPECT_EQ(slider->knob->getBounds(), juce::Rectangle<int>(1, 1, 1, 1));
    }
}

TEST_F(ModulationSliderFixture, AKnobMoveSetsTheParameterAndPulsesStateChanged)
{
    auto slider = make("RATE", 0.25f);
    ASSERT_NE(processor->stateChangedParameter, nullptr);
    // Attached after the slider is built, so events from its construction are not counted.
    ParameterRecorder stateChanged(*processor->stateChangedParameter);
    // Synchronous notification runs the listeners before setValue returns, so the results can be
    // read on the next lines.
    slider->knob->setValue(0.75, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(slider->getParameter()->getValue(), 0.75f);
    EXPECT_EQ(stateChanged.events, statePulseEvents());
    EXPECT_EQ(slider->valueLabel.getText(), slider->getParameter()->getCurrentValueText(3));

    // Another slider's move is not this control's business.
    juce::Slider stranger;
    // The callback is handed a slider the control does not own. It must compare the sender with
    // its own knob, or this call would add a second pulse to the list.
    slider->sliderValueChanged(&stranger);
    EXPECT_EQ(stateChanged.events.size(), statePulseEvents().size());
}

TEST_F(ModulationSliderFixture, AHostParameterSliderTalksToTheHostDirectly)
{
    // The parameter is a local and the slider gets just its address. The inner block destroys the
    // slider first, and reading the parameter afterwards shows it was not deleted.
    QMParameter hostParameter("Macro", 0.5f, identityMap, identityMap, "", "xml");
    ParameterRecorder host(hostParameter);
    ParameterRecorder stateChanged(*processor->stateChangedParameter);
    {
        ModulationSlider slider("Macro", &hostParameter, &modulator, rowPointer(), true);
        EXPECT_TRUE(slider.sharedParameter);
        EXPECT_TRUE(slider.showCollapsedLabel);
        EXPECT_TRUE(slider.directHostParameter);
        EXPECT_EQ(slider.getPin(), nullptr);
        // Unlike the parameters a slider makes for itself, this one stays automatable, and it has
        // no pin to take cables.
        EXPECT_TRUE(hostParameter.isAutomatable());
        EXPECT_TRUE(slider.nameLabel.isEditableOnSingleClick());

        slider.knob->setValue(0.125, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(hostParameter.getValue(), 0.125f);
        // Exactly one event reaches the host parameter and none goes to the state-changed
        // parameter, the reverse of the pulse a knob move gives above. 0.125 is exact in binary,
        // so the event texts can be compared as they are.
        EXPECT_EQ(host.events, (std::vector<std::string>{valueEvent(0.125f)}));
        EXPECT_TRUE(stateChanged.events.empty());

        // No pin, but the letter and bar show when collapsed.
        slider.setMinimised(true, false);
        // In the collapsing test a slider without a pin hides both parts; here showCollapsedLabel
        // is set and they appear.
        EXPECT_TRUE(slider.shortLabel.isVisible());
        EXPECT_TRUE(slider.knob->isVisible());
    }
    // The parameter outlives the control.
    EXPECT_FLOAT_EQ(hostParameter.getValue(), 0.125f);
}

TEST_F(ModulationSliderFixture, OnlyDoubleClickOrAltClickReturnsToTheDefault)
{
    auto slider = make("RATE", 0.25f);
    auto& knob = *slider->knob;
    struct Case
    {
        const char* name;
        juce::ModifierKeys mods;
        bool doubleClick;
        double expected;
    };
    const Case cases[] = {
        {"plain click", leftButton(), false, 0.8},
        {"alt click",
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), false,
         0.25},
        {"double click", leftButton(), true, 0.25},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts again from 0.8, away from the default 0.25, so a return to the default
        // shows and no case depends on the one before.
        knob.setValue(0.8, juce::sendNotificationSync);
        const auto at = knob.getLocalBounds().getCentre().toFloat();
        if (c.doubleClick)
            knob.mouseDoubleClick(mouseEventOn(knob, c.mods, at));
        else
        {
            // Down and up at the same point with no drag between them, so a plain click has to
            // leave the value at 0.8.
            knob.mouseDown(mouseEventOn(knob, c.mods, at));
            knob.mouseUp(mouseEventOn(knob, c.mods, at));
        }
        // The knob holds a double and the parameter a float, hence the looser tolerance for the
        // second check.
        EXPECT_NEAR(knob.getValue(), c.expected, 1e-9);
        EXPECT_NEAR(slider->getParameter()->getValue(), c.expected, 1e-6);
    }
}

TEST_F(ModulationSliderFixture, TypedTextSetsTheValueOnlyWhenItParses)
{
    auto slider = make("RATE", 0.25f);
    auto* p = slider->getParameter();
    struct Case
    {
        const char* text;
        float expected;
    };
    // The cases share one slider and run in order: a rejected text must keep the 0.5 set before it
    // and not fall back to the default 0.25. "nan" and "inf" can parse as numbers, so parsing
    // alone is not enough; the result has to be finite.
    const Case cases[] = {{"0.5", 0.5f}, {"abc", 0.5f}, {"", 0.5f},
                          {"nan", 0.5f}, {"inf", 0.5f}, {"0.125", 0.125f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        slider->valueLabel.setText(c.text, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ(p->getValue(), c.expected);
        // The label is rewritten even when the text was refused, so "abc" does not stay on show
        // while the parameter holds 0.5.
        EXPECT_EQ(slider->valueLabel.getText(), p->getCurrentValueText(3));
    }
}

TEST_F(ModulationSliderFixture, ReadingAStateTakesOnlyFiniteNumbersAndClampsThem)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attrs;
        // When false the saved child is named OTHER, so the slider finds nothing under its own
        // name.
        bool childNamedRight;
        float expected;
        bool locked;
    };
    // Numbers out of range are clamped, 5 to 1 and -3 to 0, but -999 counts as no value and keeps
    // 0.25. "1e999" overflows to infinity and is refused like "nan".
    const Case cases[] = {
        {"present", {{"value", "0.75"}, {"locked", "1"}}, true, 0.75f, true},
        {"sentinel -999", {{"value", "-999"}, {"locked", "1"}}, true, 0.25f, true},
        {"absent", {{"locked", "1"}}, true, 0.25f, true},
        {"above the range", {{"value", "5"}, {"locked", "0"}}, true, 1.0f, false},
        {"below the range", {{"value", "-3"}}, true, 0.0f, false},
        {"nan", {{"value", "nan"}}, true, 0.25f, false},
        {"infinite", {{"value", "1e999"}}, true, 0.25f, false},
        {"not a number", {{"value", "loud"}}, true, 0.25f, false},
        {"locked missing", {{"value", "0.5"}}, true, 0.5f, false},
        {"no matching child", {{"value", "0.5"}, {"locked", "0"}}, false, 0.25f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto slider = make("RATE", 0.25f);
        auto* p = slider->getParameter();
        // Starting locked separates two cases: a matching child without the attribute unlocks the
        // parameter, while no matching child leaves it locked.
        p->locked = true;
        const auto xml = savedChild(c.childNamedRight ? "RATE" : "OTHER", c.attrs);
        slider->readFromXml(*xml);
        EXPECT_FLOAT_EQ(p->getValue(), c.expected);
        EXPECT_NEAR(slider->knob->getValue(), c.expected, 1e-6);
        // A single nan or infinity let in here would carry on into the scaled value.
        EXPECT_TRUE(std::isfinite(p->getScaledValue()));
        EXPECT_EQ(p->locked, c.locked);
    }
}

TEST_F(ModulationSliderFixture, HelpTextReachesTheKnobAndItsLabels)
{
    auto slider = make("RATE");
    // One call has to reach four components, so the tip is the same wherever the mouse rests on
    // the control.
    slider->setHelpText("Rate: how fast.");
    for (juce::SettableTooltipClient* c : std::initializer_list<juce::SettableTooltipClient*>{
             slider->knob.get(), &slider->nameLabel, &slider->shortLabel, &slider->valueLabel})
        EXPECT_EQ(c->getTooltip(), "Rate: how fast.");
}

TEST_F(ModulationSliderFixture, RebindingTakesTheOtherParameterAndItsPin)
{
    auto slider = make("RATE", 0.25f);
    QMParameter other("Other", 0.6f, identityMap, identityMap, "", "xml");
    other.createModulationPin(rowPointer(), 0.5f, 1.0f);
    auto* otherPin = dynamic_cast<PinComponent*>(other.getModulationPin());
    ASSERT_NE(otherPin, nullptr);
    otherPin->isControlPin = true;
    // Taking the pin out of the row first gives the later search its meaning: finding it there
    // shows that setParameter put it back.
    row().removePin(otherPin);

    slider->setParameter(&other);
    EXPECT_EQ(slider->getParameter(), &other);
    // From here on the slider does not own its parameter and must not delete it.
    EXPECT_TRUE(slider->sharedParameter);
    EXPECT_EQ(slider->knob->getCompanion(), otherPin);
    EXPECT_NE(std::find(row().getPins().begin(), row().getPins().end(), otherPin), row().getPins().end());
    EXPECT_NEAR(slider->knob->getValue(), 0.6, 1e-6);
    EXPECT_EQ(slider->knob->getParameter(), &other);
    EXPECT_EQ(other.attachedControl, slider->knob.get());
    EXPECT_EQ(slider->valueLabel.getText(), other.getCurrentValueText(3));
    // The parameter was declared after the slider and would be destroyed before it at the end of
    // the test. Ending the slider here keeps its pointer valid for as long as it exists.
    slider.reset();
    EXPECT_FLOAT_EQ(other.getValue(), 0.6f) << "a shared parameter stays with its owner";
}

TEST_F(ModulationSliderFixture, AnEffectSliderMarksItsPinAsAnEffectParameter)
{
    TestEffect effect;
    EffectSlider slider("DRIVE", new QMParameter("Drive", 0.5f, identityMap, identityMap, "", "xml"), &effect,
                        rowPointer());
    ASSERT_NE(slider.getPin(), nullptr);
    // The flag comes on top of isControlPin. parameterPin() in the row tests relies on it to leave
    // effect knobs out.
    EXPECT_TRUE(slider.getPin()->isEffectParameter);
    EXPECT_TRUE(slider.getPin()->isControlPin);
}

TEST_F(ModulationSliderFixture, ADeletedSliderTakesItsPinOutOfTheRow)
{
    // The row may hold pins already, so the counts are compared with this one and not with fixed
    // numbers.
    const auto before = row().getPins().size();
    auto slider = make("RATE");
    auto* pin = slider->getPin();
    EXPECT_EQ(row().getPins().size(), before + 1);
    EXPECT_EQ(row().getPins().back(), pin);
    // The assignment stores the knob's address, which would dangle once the slider is gone, so
    // destroying the slider has to drop this entry as well as the pin.
    row().macroAssignments.push_back({slider->knob.get(), 3});
    slider.reset();
    EXPECT_EQ(row().getPins().size(), before);
    EXPECT_TRUE(row().macroAssignments.empty());
}
