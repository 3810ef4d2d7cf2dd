/*
 * Sends mouse presses, double clicks and wheel moves to controls and checks the lock, the value
 * and the host calls that follow. Bound controls go through the harness, with a RecordingListener
 * attached once the start value is in place; plain buttons are watched by a ClickCounter instead.
 * The main rule is that a right press works the padlock or is ignored, and does not change a
 * value. The add module button differs, since it accepts both mouse buttons and remembers which
 * one was used.
 */
#include "plugin/gui/controls/ControlBindingHarness.h"

#include "gui/controls/QMAddModuleButton.h"
#include "gui/controls/QMDrawableButtonNoRightClick.h"
#include "gui/controls/QMOptionButton.h"
#include "gui/controls/QMSVGButtonNoRightClick.h"
#include "gui/controls/QMToggleButtonNoRightClick.h"
#include "processor/options/QMOption.h"

#include <gtest/gtest.h>

using namespace controls_test;

namespace
{
// The processor must stay above the references taken from it, and the editor below it, so that the
// editor is destroyed first. The unnamed namespace keeps this type apart from others of the same
// name in the test program.
struct Bound
{
    std::unique_ptr<ZeziAudioProcessor> processor = makeProcessor();
    QMParameter& legato = parameterAt(*processor, ZeziParameterIndex::legato);
    QMParameter& drive = parameterAt(*processor, ZeziParameterIndex::driveOn);
    EditorHarness editor;
};

// Added to a button by address, so it must be removed before either of the two is destroyed.
struct ClickCounter : juce::Button::Listener
{
    int clicks = 0;
    void buttonClicked(juce::Button*) override { ++clicks; }
};
} // namespace

TEST(ControlMouse, RightPressTogglesTheLockOnEveryBoundControl)
{
    enum class Kind
    {
        slider,
        labelledSlider,
        button
    };
    for (const auto kind : {Kind::slider, Kind::labelledSlider, Kind::button})
    {
        Bound b;
        std::unique_ptr<juce::Component> control;
        // A second view of the object that control owns. It is taken before the unique_ptr is
        // moved, because the local pointer is empty afterwards.
        QMParamControl* binding = nullptr;
        if (kind == Kind::button)
        {
            auto button = std::make_unique<QMButton>("b");
            b.editor.bindButton(*button, b.drive);
            binding = button.get();
            control = std::move(button);
        }
        else
        {
            std::unique_ptr<QMSlider> slider;
            if (kind == Kind::slider)
                slider = std::make_unique<QMSlider>("s");
            else
                slider = std::make_unique<QMLabeledSlider>("s");
            slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
            b.editor.bindSlider(*slider, b.legato);
            binding = slider.get();
            control = std::move(slider);
        }
        control->setBounds(0, 0, 100, 60);
        control->setVisible(true);
        auto& p = *binding->getParameter();
        const float before = p.getValue();
        RecordingListener host(p);

        // The point 80, 30 is clear of the padlock, which is 10 px wide around x = 50, and above
        // the label, which starts at y = 36 in a control 60 px high.
        click(*control, {80.0f, 30.0f}, rightButton());
        EXPECT_TRUE(p.locked) << (int)kind;
        // The padlock has to change with the press itself; no refresh is called in between.
        EXPECT_TRUE(binding->lockIndicator->on);
        EXPECT_EQ(p.getValue(), before);
        EXPECT_EQ(host.joined(), "");
        if (auto* button = dynamic_cast<QMButton*>(control.get()))
        {
            EXPECT_FALSE(button->getToggleState());
        }

        // A second press undoes the first, again without touching the value or the host.
        click(*control, {80.0f, 30.0f}, rightButton());
        EXPECT_FALSE(p.locked);
        EXPECT_EQ(p.getValue(), before);
        EXPECT_EQ(host.joined(), "");
    }
}

TEST(ControlMouse, CtrlAltClickDoesNothingOnABoundButton)
{
    Bound b;
    QMButton button("b");
    b.editor.bindButton(button, b.drive);
    button.setBounds(0, 0, 40, 20);
    button.setVisible(true);
    RecordingListener host(b.drive);
    // Both modifiers together block the click: neither the toggle nor the parameter may move.
    click(button, {20.0f, 10.0f},
          leftButton(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
    EXPECT_FALSE(button.getToggleState());
    EXPECT_EQ(b.drive.getValue(), 0.0f);
    EXPECT_EQ(host.joined(), "");
    // Either modifier alone still clicks.
    click(button, {20.0f, 10.0f}, leftButton(juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(b.drive.getValue(), 1.0f);
}

TEST(ControlMouse, NoRightClickButtonsIgnoreTheRightPressAndRelease)
{
    QMToggleButtonNoRightClick toggle("t");
    QMDrawableButtonNoRightClick drawable("d");
    QMSVGButtonNoRightClick svg("svg");
    EXPECT_EQ(drawable.getStyle(), juce::DrawableButton::ImageFitted);
    for (juce::Button* button : std::initializer_list<juce::Button*>{&toggle, &drawable, &svg})
    {
        ClickCounter counter;
        button->addListener(&counter);
        button->setBounds(0, 0, 40, 20);
        button->setVisible(true);
        const bool before = button->getToggleState();

        // juce::Button makes its mouse handlers protected, while juce::Component has them public,
        // so the calls go through the base type.
        juce::Component& component = *button;
        component.mouseDown(mouseEvent(*button, {20.0f, 10.0f}, rightButton()));
        // Checked between press and release: the button must not even look pressed.
        EXPECT_FALSE(button->isDown()) << button->getName();
        component.mouseUp(mouseEvent(*button, {20.0f, 10.0f}, rightButton()));
        EXPECT_EQ(counter.clicks, 0) << button->getName();
        EXPECT_EQ(button->getToggleState(), before);

        // Shows that the silence above came from the right button and not from a control that
        // hears no clicks at all.
        click(*button, {20.0f, 10.0f}, leftButton());
        EXPECT_EQ(counter.clicks, 1) << button->getName();
        // The counter lives for one round of the loop and the button for longer, so the button
        // must forget it here.
        button->removeListener(&counter);
    }
    EXPECT_TRUE(toggle.getToggleState());
    EXPECT_TRUE(svg.getToggleState());
}

TEST(ControlMouse, AddModuleButtonTellsWhichButtonClicked)
{
    QMAddModuleButton add("+");
    add.setBounds(0, 0, 40, 40);
    add.setVisible(true);
    ClickCounter counter;
    add.addListener(&counter);
    click(add, {20.0f, 20.0f}, rightButton());
    // Both kinds of click reach the listener, and the flag is set anew for each, so a listener can
    // tell them apart. The left click below must clear it again.
    EXPECT_TRUE(add.rightClicked);
    click(add, {20.0f, 20.0f}, leftButton());
    EXPECT_FALSE(add.rightClicked);
    EXPECT_EQ(counter.clicks, 2);
    EXPECT_FALSE(add.getToggleState());
    add.removeListener(&counter);
}

TEST(ControlMouse, LabelledSliderDoubleClicks)
{
    struct Case
    {
        const char* what;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        bool editorOpens;
        bool resets;
    };
    // 100 x 80: the label takes the bottom 24 pixels.
    for (const auto c : {Case{"label", {50.0f, 70.0f}, leftButton(), true, false},
                         Case{"elsewhere", {50.0f, 20.0f}, leftButton(), false, true},
                         Case{"right on label", {50.0f, 70.0f}, rightButton(), false, false}})
    {
        Bound b;
        QMLabeledSlider slider("knob");
        slider.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        b.editor.bindSlider(slider, b.legato);
        slider.setBounds(0, 0, 100, 80);
        // Set after binding, so the refresh is needed to bring the slider to 0.6 as well before
        // the listener is attached.
        b.legato.setValue(0.6f);
        b.editor.refreshAll();
        RecordingListener host(b.legato);

        // The slider itself gets the double click and decides by position: on the label it opens
        // the text editor, elsewhere it resets and reports a full gesture. The right button does
        // neither.
        slider.mouseDoubleClick(mouseEvent(slider, c.at, c.mods, 2));
        EXPECT_EQ(slider.label.isBeingEdited(), c.editorOpens) << c.what;
        EXPECT_EQ(b.legato.getValue(), c.resets ? b.legato.getDefaultValue() : 0.6f) << c.what;
        EXPECT_EQ(host.joined(), c.resets ? "begin value end" : "") << c.what;
        // Closes an editor that was opened and discards its text, so nothing is written back to
        // the slider.
        slider.label.hideEditor(true);
    }
}

TEST(ControlMouse, Wheel)
{
    struct Case
    {
        const char* what;
        double interval;
        juce::MouseWheelDetails details;
        juce::ModifierKeys mods;
        double expectedMove;
    };
    // A delta of 1 moves 0.15, so 0.5 gives 0.075, or 0.0075 with ctrl. On the stepped slider 0.01
    // would give just 0.0015, so the move is raised to one full step of 0.25. A larger horizontal
    // part, a held button, a zero delta and a NaN all leave the value alone.
    const Case cases[] = {
        {"plain", 0.0, wheel(0.0f, 0.5f), {}, 0.075},
        {"down", 0.0, wheel(0.0f, -0.5f), {}, -0.075},
        {"ctrl is ten times finer", 0.0, wheel(0.0f, 0.5f),
         juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 0.0075},
        {"tiny delta on a stepped slider", 0.25, wheel(0.0f, 0.01f), {}, 0.25},
        {"tiny delta down on a stepped slider", 0.25, wheel(0.0f, -0.01f), {}, -0.25},
        {"mainly horizontal", 0.0, wheel(0.6f, 0.5f), {}, 0.0},
        {"with a button held", 0.0, wheel(0.0f, 0.5f), leftButton(), 0.0},
        {"no delta", 0.25, wheel(0.0f, 0.0f), {}, 0.0},
        {"not a number", 0.0, wheel(0.0f, std::numeric_limits<float>::quiet_NaN()), {}, 0.0},
    };
    for (const auto& c : cases)
    {
        Bound b;
        QMSlider slider("s");
        // Lies on the 0.25 grid of the stepped cases, so one step up or down is exactly 0.25.
        b.legato.setValue(0.5f);
        b.editor.bindSlider(slider, b.legato, -1, c.interval);
        RecordingListener host(b.legato);
        slider.mouseWheelMove(mouseEvent(slider, {10.0f, 10.0f}, c.mods), c.details);
        EXPECT_NEAR(slider.getValue() - 0.5, c.expectedMove, 1e-6) << c.what;
        EXPECT_NEAR(b.legato.getValue(), slider.getValue(), 1e-6) << c.what;
        // A wheel move is a bare "value" without begin and end, and a wheel event that moves
        // nothing must not reach the host.
        EXPECT_EQ(host.joined(), c.expectedMove != 0.0 ? "value" : "") << c.what;
    }
}

TEST(ControlMouse, WheelIgnoredWhileDisabledAndStopsAtTheEnds)
{
    Bound b;
    QMSlider slider("s");
    b.legato.setValue(1.0f);
    b.editor.bindSlider(slider, b.legato);
    RecordingListener host(b.legato);
    // Already at the top, so there is nowhere to go and no host call may follow.
    slider.mouseWheelMove(mouseEvent(slider, {}, {}), wheel(0.0f, 1.0f));
    EXPECT_EQ(slider.getValue(), 1.0);
    slider.setEnabled(false);
    // Downwards this time, where an enabled slider would have room to move; only the disabled
    // state holds it at 1.
    slider.mouseWheelMove(mouseEvent(slider, {}, {}), wheel(0.0f, -1.0f));
    EXPECT_EQ(slider.getValue(), 1.0);
    EXPECT_EQ(host.joined(), "");
}

TEST(ControlMouse, OptionButtonShowsAndTogglesItsOption)
{
    // Any value other than 0 should count as on, which 0.5 shows better than 1 would.
    for (const float value : {0.0f, 0.5f})
    {
        // Made before the button, which keeps a pointer to it, and so destroyed after it.
        QMOption option;
        option.setKey("EnableTooltips");
        option.setTitle("Tooltips");
        option.setDescription("Shows help texts.");
        option.setValue(value);
        QMOptionButton button(option);
        EXPECT_EQ(button.getName(), "EnableTooltips");
        EXPECT_EQ(button.getButtonText(), "Tooltips");
        EXPECT_EQ(button.getTooltip(), "Shows help texts.");
        EXPECT_EQ(button.findColour(juce::Label::textColourId), juce::Colours::white);
        EXPECT_EQ(button.option, &option);
        EXPECT_EQ(button.control, &button);
        EXPECT_EQ(button.getToggleState(), value != 0.0f);
        button.setBounds(0, 0, 80, 20);
        button.setVisible(true);
        click(button, {10.0f, 10.0f}, leftButton());
        // The click flips the first state: 0 ends on and 0.5 ends off.
        EXPECT_EQ(button.getToggleState(), value == 0.0f);
    }
}
