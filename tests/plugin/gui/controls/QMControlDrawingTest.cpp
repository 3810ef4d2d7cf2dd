/*
 * Paints controls into images and measures them: share gives the part of a small rectangle that
 * has a colour, count the number of such pixels. The rectangles sit well inside or outside a
 * shape, or the limits are loose, so that smoothed edges do not decide a result. Each test runs
 * once per skin and takes its background or outline colours from the fixture's scheme. Most tests
 * also write their pictures to the gallery, for people to look at.
 */
#include "plugin/gui/controls/ControlBindingHarness.h"

#include "gui/QMLookAndFeel.h"
#include "gui/controls/QMAddModuleButton.h"
#include "gui/controls/QMRoundSVGButton.h"
#include "gui/controls/QMTriggerButton.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <gtest/gtest.h>

using probes::Skin;

namespace
{
// Pictures of equal size side by side, for the gallery.
void writeStrip(const juce::String& name, std::initializer_list<const juce::Image*> images)
{
    // The list must not be empty, and the first picture sets the size for all: three of 40 x 20
    // make a strip of 120 x 20.
    const auto& first = **images.begin();
    juce::Image strip(juce::Image::ARGB, first.getWidth() * (int)images.size(), first.getHeight(), true);
    juce::Graphics g(strip);
    int x = 0;
    for (const auto* image : images)
    {
        g.drawImageAt(*image, x, 0);
        x += first.getWidth();
    }
    writeGalleryImage(name, strip);
}
} // namespace

class ControlDrawing : public ::testing::TestWithParam<Skin>
{
protected:
    // Built anew for each test from the skin under test. The look and feel is given a pointer to
    // it, so it has to live as long as the test body, which a fixture member does.
    QMColourScheme scheme = probes::makeScheme(GetParam());
    // Keeps the dark and the light picture of one test under different names.
    juce::String suffix = juce::String("_") + probes::skinName(GetParam());
};

TEST_P(ControlDrawing, RoundIconButtonStates)
{
    QMRoundSVGButton button("r");
    button.setBounds(0, 0, 40, 20);
    button.setVisible(true);
    // The icon fills 12 x 12 px in the top right corner, from x = 28 in a 40 px wide button. Its
    // core leaves out 3 px on each side, hence 31, 3; the outside area stops at x = 26, 2 px short
    // of the icon.
    const juce::Rectangle<int> iconCore(31, 3, 6, 6), outside(0, 0, 26, 20);
    EXPECT_TRUE(probes::isEmpty(probes::render(button), button.getLocalBounds())) << "nothing before setIcon";

    button.setIcon();
    const auto bg = scheme.panelBackground;
    const auto off = probes::render(button, bg);
    button.setToggleState(true, juce::dontSendNotification);
    const auto on = probes::render(button, bg);
    // The toggle is still on here, so this picture shows hovering over a lit button; the hovered
    // unlit one is checked further down.
    button.setState(juce::Button::buttonOver);
    const auto over = probes::render(button, bg);

    EXPECT_GT(probes::share(on, iconCore, juce::Colour(QMRoundSVGButton::onColour)), 0.95f);
    // The hover and off colours are laid over the background before comparing, so they may be
    // translucent. The on colour is compared as it is.
    EXPECT_GT(probes::share(over, iconCore, bg.overlaidWith(juce::Colour(QMRoundSVGButton::overColour))),
              0.95f);
    EXPECT_GT(probes::share(off, iconCore, bg.overlaidWith(juce::Colour(QMRoundSVGButton::offColour))),
              0.95f);
    // The round icon is round: its corners stay background.
    EXPECT_GT(probes::share(on, {28, 0, 1, 1}, bg, 40), 0.99f);
    for (const auto* image : {&off, &on, &over})
        EXPECT_GT(probes::share(*image, outside, bg, 2), 0.99f);

    // Hovering shows the hover icon whatever the state.
    button.setToggleState(false, juce::dontSendNotification);
    // The button is still in the hover state set for the third picture; just the toggle has
    // changed.
    EXPECT_GT(probes::share(probes::render(button, bg), iconCore,
                            bg.overlaidWith(juce::Colour(QMRoundSVGButton::overColour))),
              0.95f);

    // Its text is drawn in black over the icon.
    button.setState(juce::Button::buttonNormal);
    button.setToggleState(true, juce::dontSendNotification);
    button.iconText = "M";
    // A small letter has few fully black pixels, so a wide tolerance and a low count are enough.
    EXPECT_GT(probes::count(probes::render(button, bg), {28, 0, 12, 12}, juce::Colours::black, 60), 3);

    writeStrip("controls_round_button" + suffix, {&off, &on, &over});
}

TEST_P(ControlDrawing, TriggerButtonSquare)
{
    QMTriggerButton trigger("t");
    trigger.setBounds(0, 0, 16, 16);
    // The frame takes the label text colour. The square is black until a fill colour is set, and
    // white while toggled on, even with a fill colour.
    trigger.setColour(juce::Label::textColourId, scheme.outline);
    const juce::Rectangle<int> frame(0, 0, 16, 2), square(5, 5, 6, 6);

    const auto idle = probes::render(trigger);
    EXPECT_GT(probes::share(idle, frame, scheme.outline, 2), 0.99f);
    EXPECT_GT(probes::share(idle, square, juce::Colours::black, 2), 0.99f);

    trigger.setColour(juce::Slider::rotarySliderFillColourId, scheme.accent);
    const auto coloured = probes::render(trigger);
    EXPECT_GT(probes::share(coloured, square, scheme.accent, 2), 0.99f);

    trigger.setToggleState(true, juce::dontSendNotification);
    const auto lit = probes::render(trigger);
    EXPECT_GT(probes::share(lit, square, juce::Colours::white, 2), 0.99f);
    EXPECT_GT(probes::share(lit, {0, 0, 3, 16}, scheme.outline, 2), 0.99f);
    // A click does not flip the state by itself, so the lit look has to be set by code, as above.
    EXPECT_FALSE(trigger.getClickingTogglesState());

    writeStrip("controls_trigger_button" + suffix, {&idle, &coloured, &lit});
}

TEST_P(ControlDrawing, AddModuleButtonTextColourTurnsAtRed120)
{
    const auto dark = juce::Colour(QMAddModuleButton::darkTextColour);
    // An outline colour far from the dark text, so blended edges never pass for it.
    const auto outline = juce::Colour(0xff00ffff);
    const juce::Rectangle<int> text(30, 40, 40, 20), corner(0, 0, 2, 2);
    juce::Image shots[2];
    int column = 0;
    // The two values on either side of the switch: red 120 still gets the dark text, 121 the
    // outline colour. Each check also demands that the other colour is absent from the text area.
    for (const int red : {120, 121})
    {
        QMAddModuleButton add("+");
        add.setButtonText("+ ADD");
        add.setBounds(0, 0, 100, 100);
        add.setColour(juce::Slider::backgroundColourId, juce::Colour((juce::uint8)red, 0, 0));
        add.setColour(juce::Slider::rotarySliderFillColourId, outline);
        const auto image = probes::render(add, scheme.panelBackground);
        const int darkText = probes::count(image, text, dark, 20);
        const int outlineText = probes::count(image, text, outline, 20);
        EXPECT_EQ(darkText > 10, red == 120) << red;
        EXPECT_EQ(outlineText > 10, red == 121) << red;
        // The outline runs round the edge, 2 px in, in the outline colour.
        EXPECT_GT(probes::share(image, {20, 2, 60, 2}, outline, 20), 0.9f);
        EXPECT_GT(probes::share(image, corner, scheme.panelBackground, 20), 0.9f);
        shots[column++] = image;
    }
    writeStrip("controls_add_module_button" + suffix, {&shots[0], &shots[1]});
}

TEST_P(ControlDrawing, AddModuleButtonDefaults)
{
    // White outline; red background, so the text takes the outline colour.
    QMAddModuleButton add("+");
    add.setButtonText("+");
    add.setBounds(0, 0, 60, 60);
    const auto image = probes::render(add, scheme.panelBackground);
    EXPECT_GT(probes::share(image, {10, 2, 40, 2}, juce::Colours::white, 20), 0.9f);
    EXPECT_GT(probes::count(image, {20, 20, 20, 20}, juce::Colours::white, 20), 10);
    // Heights follow from size / 100 + 1, giving 0 x 1, 1 x 1 and 10000 x 101. Nothing is
    // measured; painting just has to get through these sizes.
    for (const int size : {0, 1, 10000})
    {
        add.setSize(size, size / 100 + 1);
        probes::render(add);
    }
}

// Applies to the whole suite, including the test defined after it. The skin name becomes part of
// the test name, so it must be unique and contain no spaces.
INSTANTIATE_TEST_SUITE_P(Skins, ControlDrawing, ::testing::Values(Skin::dark, Skin::light),
                         [](const auto& info) { return std::string(probes::skinName(info.param)); });

TEST_P(ControlDrawing, BoundControlsShowPadlockAndHighlight)
{
    auto processor = controls_test::makeProcessor();
    auto& cutoff = controls_test::parameterAt(*processor, ZeziParameterIndex::cutoff);
    auto& drive = controls_test::parameterAt(*processor, ZeziParameterIndex::driveOn);
    QMLookAndFeel look;
    // The scheme has to be in place before applyColourScheme is called. The children find the look
    // through the panel, so it is set there once.
    look.colourScheme = &scheme;
    look.applyColourScheme();
    juce::Component panel;
    panel.setLookAndFeel(&look);
    panel.setSize(180, 80);
    QMLabeledSlider knob("Cutoff");
    knob.setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    QMButton button("Drive");
    button.setButtonText("Drive");
    controls_test::EditorHarness editor;
    editor.bindSlider(knob, cutoff);
    editor.bindButton(button, drive);
    panel.addAndMakeVisible(knob);
    panel.addAndMakeVisible(button);
    knob.setBounds(0, 0, 80, 80);
    button.setBounds(100, 20, 80, 40);
    // Two separate flags, drawn in two colours: locked gives the white padlock, lockedInState the
    // grey one. The refresh below carries them over to the indicators.
    cutoff.locked = true;
    drive.lockedInState = true;
    editor.refreshAll();
    // Made opaque, so the frame can be compared with a plain colour whatever lies beneath it.
    knob.setHighlight(true, juce::Colour(QMParamControl::defaultHighlightColour).withAlpha(1.0f));

    const auto image = probes::render(panel, scheme.panelBackground);
    // The knob's white padlock 12 px below its centre, the button's grey one at its centre.
    EXPECT_GT(probes::count(image, {35, 52, 10, 10}, juce::Colours::white, 8), 10);
    // The button covers 100 to 180 by 20 to 60, so its centre is 140, 40 and the 10 px padlock
    // starts at 135, 35. For the knob, centred at 40, 40, the start is 35, 52.
    EXPECT_GT(
        probes::count(image, {135, 35, 10, 10}, juce::Colour(QMLockIndicator::defaultStateLockedColour), 8),
        10);
    EXPECT_GT(probes::share(image, {20, 0, 40, 2}, juce::Colour(0xff0077cc), 30), 0.9f);
    writeGalleryImage("controls_bound" + suffix, image);
    cutoff.locked = false;
    drive.lockedInState = false;
    // The panel lets go of the look while both still exist.
    panel.setLookAndFeel(nullptr);
}
