/*
 * Tests the plain switch and the variants built on it: their sizes, defaults and pictures, how a
 * click or a saved state reaches the parameter, and what collapsing shows or hides. Most switches
 * are built for the fixture's modulator, while those with a pin or with supplied pictures are
 * built for its effect. Clicks are imitated by toggling the inner button with a synchronous
 * notification, so the results can be checked straight away.
 */
#include "plugin/gui/GuiTestSupport.h"
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "gui/controls/AutomatableQMButton.h"
#include "gui/controls/AutomatableQMSVGButton.h"
#include "modulation/EffectButtonModulated.h"
#include "modulation/EffectIconButton.h"
#include "modulation/EffectLinkButton.h"
#include "modulation/EffectMonoPolyButton.h"
#include "modulation/EffectSmoothButton.h"
#include "modulation/EffectTempoSyncButton.h"
#include "modulation/EffectUniBiButton.h"
#include "modulation/PinComponent.h"
#include "support/DrawingProbes.h"

#include <cstring>

#include <functional>

using namespace modcontrols_test;

namespace
{
// The owners are members, so each test gets new ones and they outlive the switches, which are
// locals of the test bodies.
class ModulationButtonFixture : public ControlsFixture
{
protected:
    TestModulator modulator{row(), nullptr};
    TestEffect effect;
};

// Black fills the whole picture, so any sample taken from it shows how black is recoloured.
const char* const squareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><rect width="20" height="20" fill="#000000"/></svg>)";
// A red dot reaching from 6 to 14 on both axes, in a colour that must survive the recolouring.
const char* const dotSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><circle cx="10" cy="10" r="4" fill="#ff0000"/></svg>)";
} // namespace

TEST_F(ModulationButtonFixture, SizesFollowTheWidthAndButtonHeight)
{
    struct Case
    {
        int width, buttonHeight;
        bool svg;
        juce::Rectangle<int> bounds, button;
    };
    // The expected heights are five thirds of the width, rounded down: 20 gives 33, 40 gives 66
    // and 60 gives 100. The inner button takes the button height; in the 40 by 30 case it is 28
    // wide, which leaves (40 - 28) / 2 = 6 on each side. A negative size must end as an empty
    // rectangle, just like zero.
    const Case cases[] = {
        {20, 20, true, {0, 0, 20, 33}, {0, 0, 20, 20}},   {40, 30, false, {0, 0, 40, 66}, {6, 0, 28, 30}},
        {60, 60, false, {0, 0, 60, 100}, {0, 0, 60, 60}}, {0, 0, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {-5, -5, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.buttonHeight));
        ModulationButton b("Gate", "active", 1.0f, c.width, c.buttonHeight, &modulator, rowPointer(), "xml",
                           c.svg);
        EXPECT_EQ(b.getBounds(), c.bounds);
        EXPECT_EQ(b.button->getBounds(), c.button);
        EXPECT_EQ(b.svgStyle, c.svg);
        // The cast gives null for any other class, so this ties the svg flag to the kind of inner
        // button that was made.
        EXPECT_EQ(dynamic_cast<AutomatableQMSVGButton*>(b.button.get()) != nullptr, c.svg);
        EXPECT_EQ(b.minimisedWidth, 14.0f);
        EXPECT_EQ(b.getParameter()->xmlKey, "Gate");
        EXPECT_TRUE(b.button->getToggleState());
        EXPECT_FALSE(b.getParameter()->isAutomatable());
        EXPECT_EQ(b.letterLabel.getText(), "G");
        EXPECT_FALSE(b.letterLabel.isVisible());
    }
}

TEST_F(ModulationButtonFixture, IconSwitchesHaveTheirNamesDefaultsAndPictures)
{
    struct Case
    {
        const char* name;
        float defaultValue;
        // The variants are different classes, so the table stores a function that builds each one
        // and returns it as the common base.
        std::function<std::unique_ptr<EffectButton>(juce::Button::Listener*, ModulationManager*)> make;
    };
    const Case cases[] = {
        {"B", 1.0f,
         [](auto* o, auto* m)
         {
             return std::make_unique<EffectUniBiButton>(o, m);
         }},
        {"L", 1.0f,
         [](auto* o, auto* m)
         {
             return std::make_unique<EffectLinkButton>(o, m);
         }},
        {"T", 1.0f,
         [](auto* o, auto* m)
         {
             return std::make_unique<EffectTempoSyncButton>(o, m);
         }},
        {"M", 0.0f,
         [](auto* o, auto* m)
         {
             return std::make_unique<EffectMonoPolyButton>(o, m);
         }},
        {"S", 1.0f,
         [](auto* o, auto* m)
         {
             return std::make_unique<EffectSmoothButton>(o, m);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto b = c.make(&modulator, rowPointer());
        EXPECT_EQ(b->getBounds(), juce::Rectangle<int>(0, 0, 20, 33));
        EXPECT_EQ(b->button->getBounds(), juce::Rectangle<int>(0, 0, 20, 20));
        EXPECT_EQ(b->getParameter()->displayName, c.name);
        EXPECT_EQ(b->getParameter()->xmlKey, c.name);
        EXPECT_FLOAT_EQ(b->getParameter()->getValue(), c.defaultValue);
        // The inner button must agree with the parameter from the start, without a click: only M
        // begins at 0.0 and so begins off.
        EXPECT_EQ(b->button->getToggleState(), c.defaultValue != 0.0f);
        auto* drawable = dynamic_cast<juce::DrawableButton*>(b->button.get());
        ASSERT_NE(drawable, nullptr);
        EXPECT_NE(drawable->getNormalImage(), nullptr);
        // Compared by address, because JUCE falls back to the parent's or the default look when a
        // component has none of its own.
        EXPECT_EQ(&b->getLookAndFeel(), b->lookAndFeel.get());
        EXPECT_EQ(b->lookAndFeel->colourScheme, &processor->colourScheme);
        // Each pass destroys its switch at the end, so only the newest entry is checked.
        EXPECT_EQ(modulator.buttons.getLast(), b.get());
    }
}

TEST_F(ModulationButtonFixture, ClickingTempoSyncOffShowsHzAndClearsTheParameter)
{
    EffectTempoSyncButton sync(&modulator, rowPointer());
    // Created after the switch, so the events compared below come from the click and not from
    // construction.
    ParameterRecorder stateChanged(*processor->stateChangedParameter);
    auto* drawable = dynamic_cast<juce::DrawableButton*>(sync.button.get());
    ASSERT_NE(drawable, nullptr);
    // The switch has to start on: setting a toggle to the state it already has changes nothing and
    // notifies nobody.
    ASSERT_TRUE(drawable->getToggleState());
    const auto* notePicture = drawable->getCurrentImage();
    ASSERT_NE(notePicture, nullptr);
    sync.button->setToggleState(false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(sync.getParameter()->getValue(), 0.0f);
    EXPECT_EQ(stateChanged.events, statePulseEvents());
    ASSERT_NE(drawable->getCurrentImage(), nullptr);
    EXPECT_NE(drawable->getCurrentImage(), notePicture) << "off: the Hz picture";
}

TEST_F(ModulationButtonFixture, ReadingAStateTakesOnlyFiniteNumbersAndClampsThem)
{
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, const char*>> attrs;
        float expected;
        bool locked;
    };
    // The parameter starts at 0.0. A value of 5 is limited to 1.0, while "nan" and "on" must leave
    // 0.0 behind, as must the -999 marker and a missing value. The lock is read separately, so it
    // can be taken over even when no value is.
    const Case cases[] = {
        {"present", {{"value", "1"}, {"locked", "1"}}, 1.0f, true},
        {"sentinel -999", {{"value", "-999"}, {"locked", "1"}}, 0.0f, true},
        {"absent", {{"locked", "1"}}, 0.0f, true},
        {"above the range", {{"value", "5"}}, 1.0f, false},
        {"nan", {{"value", "nan"}}, 0.0f, false},
        {"not a number", {{"value", "on"}}, 0.0f, false},
        {"locked missing", {{"value", "1"}}, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModulationButton b("Gate", "", 0.0f, 20, 20, &modulator, rowPointer(), "xml", false);
        // Locked beforehand, so the cases without the attribute show that reading clears the lock
        // and does not merely leave it alone.
        b.getParameter()->locked = true;
        b.readFromXml(*savedChild("Gate", c.attrs));
        EXPECT_FLOAT_EQ(b.getParameter()->getValue(), c.expected);
        EXPECT_TRUE(std::isfinite(b.getParameter()->getScaledValue()));
        EXPECT_EQ(b.getParameter()->locked, c.locked);
    }
}

TEST_F(ModulationButtonFixture, CollapsingKeepsTheWidthAndHidesTheButton)
{
    ModulationButton b("Gate", "", 0.0f, 40, 30, &modulator, rowPointer(), "xml", false);
    b.setMinimised(true, false);
    // The collapsed switch stays 40 wide although minimisedWidth is 14; the combo box, in
    // contrast, does shrink when collapsed.
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(0, 0, 40, 66));
    EXPECT_FALSE(b.button->isVisible());
    EXPECT_FALSE(b.letterLabel.isVisible()) << "the letter comes only with a pin";
    b.setMinimised(false, false);
    EXPECT_TRUE(b.button->isVisible());
    EXPECT_FALSE(b.letterLabel.isVisible());
}

TEST_F(ModulationButtonFixture, TheModulatedButtonHangsItsPinUnderTheButton)
{
    EffectButtonModulated b("Freeze", "active", 0.0f, &effect, rowPointer(), true, "xml");
    // Built 102 high, whereas fullHeight is 100, the height that collapsing gives it further down.
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(0, 0, 46, 102));
    EXPECT_EQ(b.fullWidth, 46.0f) << "a later layout keeps the switch as narrow as it was built";
    EXPECT_EQ(b.fullHeight, 100.0f);
    EXPECT_EQ(b.nameLabel.getBounds(), juce::Rectangle<int>(0, 0, 46, 14));
    EXPECT_EQ(b.nameLabel.getText(), "Freeze");
    // Centred in the width: (46 - 32) / 2 = 7. The pin below uses the same column and size.
    EXPECT_EQ(b.button->getBounds(), juce::Rectangle<int>(7, 24, 32, 32));
    EXPECT_TRUE(b.button->getButtonText().isEmpty());
    auto* pin = b.getPin();
    ASSERT_NE(pin, nullptr);
    EXPECT_TRUE(pin->isControlPin);
    EXPECT_TRUE(pin->isEffectParameter);
    EXPECT_EQ(pin->getParentComponent(), &b);
    EXPECT_EQ(pin->getBounds(), juce::Rectangle<int>(7, 74, 32, 32));
    EXPECT_EQ(b.getCompanionPin(), pin);
    EXPECT_EQ(effect.buttons.back(), &b);

    b.setMinimised(true, false);
    EXPECT_EQ(b.getHeight(), 100);
    EXPECT_FALSE(b.button->isVisible());
    EXPECT_TRUE(b.letterLabel.isVisible());
    EXPECT_TRUE(pin->isVisible());
    // Collapsing moves the pin from (7, 74) up to (0, 24). The letter, at 16 and 8 high, ends
    // exactly where the pin begins.
    EXPECT_EQ(pin->getPosition(), juce::Point<int>(0, 24));
    EXPECT_EQ(b.letterLabel.getBounds(), juce::Rectangle<int>(-4, 16, 24, 8));
}

TEST_F(ModulationButtonFixture, ACompactModulatedButtonStaysHiddenBothWays)
{
    EffectButtonModulated b("Freeze", "active", 0.0f, &effect, rowPointer(), false, "xml");
    EXPECT_EQ(b.getCompanionPin(), nullptr);
    // Set after construction, so it takes effect with the next setMinimised call.
    b.compact = true;
    // Expanding comes second, because that is the step that would bring the button back in a
    // switch that is not compact.
    for (bool collapsed : {true, false})
    {
        b.setMinimised(collapsed, true);
        EXPECT_EQ(b.getHeight(), 20);
        EXPECT_FALSE(b.button->isVisible());
    }
}

TEST_F(ModulationButtonFixture, IconButtonsTakeTheirPicturesInWhite)
{
    EffectIconButton b(&effect, rowPointer(), "XY Mode", 0.0f, squareSvg, strlen(squareSvg), dotSvg,
                       strlen(dotSvg));
    EXPECT_EQ(b.getParameter()->xmlKey, "XY Mode");
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(0, 0, 20, 33));
    ASSERT_NE(b.images.offImage, nullptr);
    ASSERT_NE(b.images.onImage, nullptr);
    // Drawn at the size of the view box, so the sample areas below use the same coordinates as the
    // SVG text.
    const auto off = probes::draw(
        20, 20,
        [&](auto& g) {
            b.images.offImage->drawWithin(g, {0, 0, 20, 20}, juce::RectanglePlacement::stretchToFit, 1.0f);
        });
    const auto on = probes::draw(
        20, 20,
        [&](auto& g) {
            b.images.onImage->drawWithin(g, {0, 0, 20, 20}, juce::RectanglePlacement::stretchToFit, 1.0f);
        });
    EXPECT_GT(probes::share(off, {4, 4, 12, 12}, juce::Colours::white), 0.95f) << "black turned white";
    // The sample spans 8 to 12 around the centre (10, 10). Its corners lie about 2.8 away, inside
    // the radius of 4, so it holds no background.
    EXPECT_GT(probes::share(on, {8, 8, 4, 4}, juce::Colour(0xffff0000)), 0.9f) << "other colours stay";

    // Text that is not SVG and a null picture of length 0 must both give no image, while the
    // switch itself still works and takes its default. The 7 is the length of the text.
    EffectIconButton broken(&effect, rowPointer(), "Bad", 1.0f, "not svg", 7, nullptr, 0);
    EXPECT_EQ(broken.images.offImage, nullptr);
    EXPECT_EQ(broken.images.onImage, nullptr);
    EXPECT_TRUE(broken.button->getToggleState());
}
