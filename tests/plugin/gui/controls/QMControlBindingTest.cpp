/*
 * Checks what passes between a control and its parameter, and what the host hears of it. The
 * gesture table sends mouse events to sliders and buttons and compares the recorded host calls
 * with an expected string. Most refresh tests go the other way: they change a parameter or pin
 * directly, call refreshAll and look at the control. RecordingListener is attached after the
 * control is bound, so the binding stays out of its record. Processors are made before the
 * controls, since the parameters are references taken from them.
 */
#include "plugin/gui/controls/ControlBindingHarness.h"

#include "gui/controls/AutomatableQMButton.h"
#include "gui/controls/AutomatableQMSVGButton.h"
#include "gui/controls/AutomatableQMSlider.h"
#include "modulation/PinComponent.h"
#include "support/DrawingProbes.h"

#include <gtest/gtest.h>

using namespace controls_test;

namespace
{
enum class Kind
{
    slider,
    button,
    svgButton
};
enum class Mode
{
    automatable,
    notAutomatable,
    aax
};
enum class Action
{
    drag,
    doubleClick,
    wheel,
    click
};

// One row of the table. The expected text is the recorded host calls in order, so "begin value
// end" is a complete gesture and an empty string means that the host heard nothing.
struct GestureCase
{
    Kind kind;
    Mode mode;
    Action action;
    const char* expected;
};

const char* modeName(Mode m)
{
    return m == Mode::automatable ? "automatable" : (m == Mode::aax ? "AAX" : "not automatable");
}

// A real parameter of the processor for the control kind: the host's own, or one of the global settings,
// which the host never sees.
QMParameter& parameterFor(ZeziAudioProcessor& p, Kind kind, Mode mode)
{
    // AAX rows fall through to the same parameters as the automatable rows; for them it is the
    // processor that differs. Both button kinds share one parameter in each mode.
    if (mode == Mode::notAutomatable)
        return kind == Kind::slider ? static_cast<QMParameter&>(globalSettings(p).getVoicesParameter())
                                    : static_cast<QMParameter&>(globalSettings(p).getLegatoRateParameter());
    return parameterAt(p, kind == Kind::slider ? ZeziParameterIndex::legato : ZeziParameterIndex::driveOn);
}
} // namespace

class ControlGestures : public ::testing::TestWithParam<GestureCase>
{
};

TEST_P(ControlGestures, HostHearsWhatTheControlKindCallsFor)
{
    const auto c = GetParam();
    auto processor = makeProcessor(c.mode == Mode::aax);
    auto& p = parameterFor(*processor, c.kind, c.mode);
    // Stops here if the parameter is of the wrong sort, because the row's expected string would
    // then mean nothing.
    ASSERT_EQ(p.isAutomatable(), c.mode != Mode::notAutomatable);
    EditorHarness editor;
    const float before = p.getValue();

    // Sliders finish inside this block and return; the code after it serves the two button kinds.
    if (c.kind == Kind::slider)
    {
        QMSlider slider("s");
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        slider.setBounds(0, 0, 200, 40);
        editor.bindSlider(slider, p);
        // Start away from the default so the reset moves.
        slider.setValue(p.getDefaultValue() < 0.5f ? 0.8 : 0.2, juce::dontSendNotification);
        // The slider was set silently, so its parameter has not been told. The starting point is
        // therefore read from the slider.
        const float start = (float)slider.getValue();
        RecordingListener host(p);
        switch (c.action)
        {
        case Action::drag:
            // One press, two moves and a release: the two moves must still read as a single
            // "value" between one "begin" and one "end".
            slider.mouseDown(mouseEvent(slider, {50.0f, 20.0f}, leftButton()));
            slider.mouseDrag(mouseEvent(slider, {120.0f, 20.0f}, leftButton()));
            slider.mouseDrag(mouseEvent(slider, {150.0f, 20.0f}, leftButton()));
            slider.mouseUp(mouseEvent(slider, {150.0f, 20.0f}, leftButton()));
            break;
        case Action::doubleClick:
            slider.mouseDoubleClick(mouseEvent(slider, {50.0f, 20.0f}, leftButton(), 2));
            EXPECT_FLOAT_EQ(p.getValue(), p.getDefaultValue());
            break;
        case Action::wheel:
            // The wheel moves 0.15 per unit of delta, so -0.5 gives -0.075: 0.8 goes to 0.725, or
            // 0.2 to 0.125. Neither start is close enough to an end to cut the move short.
            slider.mouseWheelMove(mouseEvent(slider, {50.0f, 20.0f}, {}), wheel(0.0f, -0.5f));
            EXPECT_NEAR(slider.getValue(), start - 0.075, 1e-6);
            break;
        case Action::click:
            // No row pairs a slider with a click. FAIL also leaves the test, so such a row would
            // be reported at once.
            FAIL();
        }
        EXPECT_NE(p.getValue(), start);
        EXPECT_NEAR(p.getValue(), slider.getValue(), 1e-6);
        EXPECT_EQ(host.joined(), c.expected) << modeName(c.mode);
        return;
    }

    // Each button is bound through its own type and then held as a juce::Button. Moving the
    // unique_ptr hands over ownership without moving the button, so the address given to the
    // harness stays valid.
    std::unique_ptr<juce::Button> button;
    if (c.kind == Kind::button)
    {
        auto b = std::make_unique<QMButton>("b");
        editor.bindButton(*b, p);
        button = std::move(b);
    }
    else
    {
        auto b = std::make_unique<QMSVGButton>("svg");
        editor.bindOwnedButton(*b, p);
        button = std::move(b);
    }
    button->setBounds(0, 0, 40, 20);
    button->setVisible(true);
    RecordingListener host(p);
    click(*button, {20.0f, 10.0f}, leftButton());
    EXPECT_TRUE(button->getToggleState());
    EXPECT_EQ(p.getValue(), 1.0f);
    // Fails for a parameter that already began at 1, where the click would have proved nothing.
    EXPECT_NE(p.getValue(), before);
    EXPECT_EQ(host.joined(), c.expected) << modeName(c.mode);
}

// Sliders read the same in the automatable and AAX rows, while buttons lose "begin" and "end"
// under AAX. The wheel has no press or release to mark a gesture, so it sends a bare "value". A
// parameter that is not automatable stays silent in all its rows.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlGestures,
    ::testing::Values(GestureCase{Kind::slider, Mode::automatable, Action::drag, "begin value end"},
                      GestureCase{Kind::slider, Mode::automatable, Action::doubleClick, "begin value end"},
                      GestureCase{Kind::slider, Mode::automatable, Action::wheel, "value"},
                      GestureCase{Kind::slider, Mode::aax, Action::drag, "begin value end"},
                      GestureCase{Kind::slider, Mode::aax, Action::doubleClick, "begin value end"},
                      GestureCase{Kind::slider, Mode::aax, Action::wheel, "value"},
                      GestureCase{Kind::slider, Mode::notAutomatable, Action::drag, ""},
                      GestureCase{Kind::slider, Mode::notAutomatable, Action::doubleClick, ""},
                      GestureCase{Kind::slider, Mode::notAutomatable, Action::wheel, ""},
                      GestureCase{Kind::button, Mode::automatable, Action::click, "begin value end"},
                      GestureCase{Kind::button, Mode::aax, Action::click, "value"},
                      GestureCase{Kind::button, Mode::notAutomatable, Action::click, ""},
                      GestureCase{Kind::svgButton, Mode::automatable, Action::click, "begin value end"},
                      GestureCase{Kind::svgButton, Mode::aax, Action::click, "value"},
                      GestureCase{Kind::svgButton, Mode::notAutomatable, Action::click, ""}));

//==================================================================================================
namespace
{
// A slider whose held mouse the test decides, as a real press would.
class HeldSlider : public QMSlider
{
public:
    bool held = false;

protected:
    // A refresh has to leave the slider alone while this returns true.
    bool isHeldByMouse() const override { return held; }
};

// Members are built from top to bottom, so processor must stay above the two references taken from
// it. The editor comes last and is destroyed first, while the parameters still exist.
struct Bound
{
    std::unique_ptr<ZeziAudioProcessor> processor = makeProcessor();
    QMParameter& legato = parameterAt(*processor, ZeziParameterIndex::legato);
    QMParameter& drive = parameterAt(*processor, ZeziParameterIndex::driveOn);
    EditorHarness editor;
};
} // namespace

// A move must exceed 0.001 to be followed. Stored as a float, 0.501 is about 0.50099999, so the
// 0.001 row falls just under the limit, while 0.0011 in either direction is over it.
TEST(ControlRefresh, SliderFollowsOnlyMovesAboveTheThreshold)
{
    struct Case
    {
        double move;
        bool follows;
    };
    for (const auto c : {Case{0.0009, false}, Case{0.001, false}, Case{0.0011, true}, Case{-0.0011, true}})
    {
        Bound b;
        QMSlider slider("s");
        // Set before binding, so the slider starts at exactly 0.5 and the comparison below shows
        // whether it moved.
        b.legato.setValue(0.5f);
        b.editor.bindSlider(slider, b.legato);
        RecordingListener host(b.legato);
        b.legato.setValue((float)(0.5 + c.move));
        b.editor.refreshAll();
        EXPECT_EQ(slider.getValue() != 0.5, c.follows) << c.move;
        if (c.follows)
        {
            // Once over the limit, the slider takes the whole value and not just the part above
            // 0.001.
            EXPECT_DOUBLE_EQ(slider.getValue(), b.legato.getValue());
        }
        // A refresh never writes back.
        EXPECT_EQ(host.joined(), "");
    }
}

TEST(ControlRefresh, HeldSliderWaitsForTheRelease)
{
    Bound b;
    HeldSlider slider;
    b.legato.setValue(0.5f);
    b.editor.bindSlider(slider, b.legato);
    slider.held = true;
    b.legato.setValue(0.2f);
    b.editor.refreshAll();
    EXPECT_DOUBLE_EQ(slider.getValue(), 0.5);
    slider.held = false;
    // The parameter is not set again: the move missed during the hold is picked up by the first
    // refresh after it.
    b.editor.refreshAll();
    EXPECT_NEAR(slider.getValue(), 0.2, 1e-6);
}

TEST(ControlRefresh, ButtonFollowsModulationLive)
{
    Bound b;
    QMButton button("drive");
    b.editor.bindButton(button, b.drive);
    PinComponent pin(*b.processor->modulationManager, false, false);
    // The parameter is given a pointer to the pin, which is destroyed before b, so the last line
    // of the test takes the pointer back.
    b.drive.setModulationPin(&pin);
    button.addCompanion(&pin);
    RecordingListener host(b.drive);

    // The parameter's own value is off, so a lit button can only come from the pin.
    ASSERT_EQ(b.drive.getValue(), 0.0f);
    pin.setValue(0.7f);
    b.editor.refreshAll();
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(b.drive.getValue(), 0.0f);

    // An inactive pin (its control disabled) does not count.
    pin.setActive(false);
    b.editor.refreshAll();
    EXPECT_FALSE(button.getToggleState());
    // Made active before its value goes to 0, so the button is now off because of the value and
    // not because the pin is ignored.
    pin.setActive(true);
    pin.setValue(0.0f);
    b.editor.refreshAll();
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(host.joined(), "");
    b.drive.setModulationPin(nullptr);
}

TEST(ControlRefresh, HostHighlightFramesOnlyAutomatableControls)
{
    const auto frame = juce::Colour(0xff00ff00);
    for (const bool automatable : {true, false})
    {
        Bound b;
        QMButton button("b");
        auto& p = automatable
                      ? b.drive
                      : static_cast<QMParameter&>(globalSettings(*b.processor).getLegatoRateParameter());
        b.editor.bindButton(button, p);
        button.setBounds(0, 0, 60, 30);
        const auto plain = probes::render(button);
        button.setHighlight(true, frame);
        // The flag is set for both parameters; what differs is whether the frame gets painted.
        EXPECT_TRUE(button.highlighted);
        const auto lit = probes::render(button);
        // Strips 2 px thick along two edges, kept 10 px away from the corners of the 60 x 30
        // button.
        const juce::Rectangle<int> topEdge(10, 0, 40, 2), leftEdge(0, 10, 2, 10);
        EXPECT_EQ(probes::share(lit, topEdge, frame) > 0.9f, automatable);
        EXPECT_EQ(probes::share(lit, leftEdge, frame) > 0.9f, automatable);
        EXPECT_EQ(probes::share(plain, topEdge, frame), 0.0f);
        button.setHighlight(false, frame);
        EXPECT_EQ(probes::share(probes::render(button), topEdge, frame), 0.0f);
    }
}

TEST(ControlRefresh, RowControlsBindTheirParameterWhenMade)
{
    Bound b;
    AutomatableQMSlider slider("row", &b.legato, b.processor->modulationManager.get());
    EXPECT_EQ(slider.getParameter(), &b.legato);
    EXPECT_EQ(slider.lockIndicator->parameter, &b.legato);
    EXPECT_EQ(b.legato.attachedControl, &slider);
    EXPECT_TRUE(b.legato.isAutomatable());

    // Row buttons hide their parameter from the host.
    auto& stereo = parameterAt(*b.processor, ZeziParameterIndex::osc1Stereo);
    // Locked before the button exists, so the padlock must pick up the state during construction;
    // no refresh follows.
    stereo.locked = true;
    AutomatableQMButton button("btn", &stereo, b.processor->modulationManager.get());
    EXPECT_FALSE(stereo.isAutomatable());
    EXPECT_EQ(stereo.attachedControl, &button);
    EXPECT_TRUE(button.lockIndicator->on);

    auto& drift = parameterAt(*b.processor, ZeziParameterIndex::osc1Drift);
    AutomatableQMSVGButton svg("svg", &drift, b.processor->modulationManager.get());
    EXPECT_FALSE(drift.isAutomatable());
    EXPECT_EQ(drift.attachedControl, &svg);

    // Without a parameter nothing is bound and nothing breaks.
    AutomatableQMSlider unbound("none", nullptr, nullptr);
    unbound.refreshFromParameter();
    unbound.sendValueToParameter();
    unbound.lockIndicator->toggleLock();
    EXPECT_EQ(unbound.getParameter(), nullptr);
}

TEST(ControlRefresh, DisablingTheSliderDeactivatesItsPin)
{
    Bound b;
    QMSlider slider("s");
    PinComponent pin(*b.processor->modulationManager, false, false);
    b.editor.bindSlider(slider, b.legato);
    slider.addCompanion(&pin);
    slider.setEnabled(false);
    EXPECT_FALSE(pin.isActive());
    slider.setEnabled(true);
    EXPECT_TRUE(pin.isActive());

    // A disabled parent disables the pin too.
    juce::Component parent;
    // The slider's own enabled flag stays true from here on. The pin has to follow the effective
    // state, which in JUCE includes the parents.
    parent.addAndMakeVisible(slider);
    parent.setEnabled(false);
    EXPECT_FALSE(pin.isActive());
}
TEST(ControlGestureNames, OnlyTheAAXWrapperSkipsButtonGestures)
{
    using AP = juce::AudioProcessor;
    EXPECT_EQ(QMPluginProcessor::getWrapperTypeName(AP::wrapperType_AAX), "AAX");
    for (const auto type : {AP::wrapperType_Standalone, AP::wrapperType_VST3, AP::wrapperType_VST,
                            AP::wrapperType_Unity, AP::wrapperType_LV2})
    {
        // JUCE reads this setting when a processor is constructed, so it must come before the
        // constructor. It is put back right after, or later processors would get the same type.
        AP::setTypeOfNextNewPlugin(type);
        ZeziAudioProcessor processor;
        AP::setTypeOfNextNewPlugin(AP::wrapperType_Undefined);
        auto& p = parameterAt(processor, ZeziParameterIndex::driveOn);
        QMButton button("b");
        button.setParameter(&p);
        // Changed silently, so the explicit sendValueToParameter below is the one source of host
        // calls.
        button.setToggleState(true, juce::dontSendNotification);
        RecordingListener host(p);
        button.sendValueToParameter();
        EXPECT_EQ(host.joined(), "begin value end") << QMPluginProcessor::getWrapperTypeName(type);
    }
}
