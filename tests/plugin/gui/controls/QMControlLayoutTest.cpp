/*
 * Checks where controls place their padlock, label and modulation pin. Settings that steer the
 * layout are made before the bounds are set, because the resize does the placing, and the results
 * are compared with fixed numbers. The last test is about handing a pin from one control to
 * another: which one becomes its parent, and whether it stays shown or hidden.
 */
#include "plugin/gui/controls/ControlBindingHarness.h"

#include "gui/controls/QMRoundSVGButton.h"
#include "modulation/PinComponent.h"

#include <gtest/gtest.h>

using namespace controls_test;

TEST(ControlLayout, SliderPadlockPlaces)
{
    struct Case
    {
        int width, height, fixedX, fixedY;
        juce::Point<int> expected;
    };
    // With -1 in both fields the place is worked out: x is width / 2 - 5 and y is height / 2 + 12,
    // or + 2 when the width is under 20. So 60 x 60 gives 25, 42 and 19 x 60 gives 4, 32. The
    // other pairs are used as they are, even with a negative y.
    for (const auto c :
         {Case{60, 60, -1, -1, {25, 42}}, Case{20, 60, -1, -1, {5, 42}}, Case{19, 60, -1, -1, {4, 32}},
          Case{11, 31, -1, -1, {0, 17}}, Case{60, 60, 3, 4, {3, 4}}, Case{60, 60, 0, -2, {0, -2}}})
    {
        QMSlider slider("s");
        slider.lockIndicatorX = c.fixedX;
        slider.lockIndicatorY = c.fixedY;
        slider.setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(slider.lockIndicator->getBounds(), juce::Rectangle<int>(c.expected.x, c.expected.y, 10, 10))
            << c.width << "x" << c.height;
        EXPECT_EQ(slider.lockIndicator->getParentComponent(), &slider);
    }
}

TEST(ControlLayout, LabelledSliderPutsItsLabelUnderneath)
{
    QMLabeledSlider slider("s");
    slider.setBounds(0, 0, 70, 90);
    EXPECT_EQ(slider.label.getBounds(), juce::Rectangle<int>(0, 66, 70, 24));
    EXPECT_EQ(slider.lockIndicator->getBounds(), juce::Rectangle<int>(30, 57, 10, 10));
    // Starts as true, so the false below must come from the call. Clicks on the label then reach
    // the slider.
    bool self = true, children = true;
    slider.label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(slider.label.isEditableOnDoubleClick());
}

// The pin goes right above 0.5 and left at 0.5 or below. The padlock's corner is half the size
// less 5 in whole numbers: 41 x 21 gives 15, 5.
TEST(ControlLayout, ButtonPadlockCentredAndPinByRelativeX)
{
    struct Case
    {
        float relX;
        int width, height;
        juce::Point<int> pin, lock;
    };
    // Pins are 32 x 32: right side at width - 19, left side at -12, top at height - 19.
    for (const auto c : {Case{0.9f, 100, 30, {80, 10}, {45, 10}}, Case{0.51f, 100, 30, {80, 10}, {45, 10}},
                         Case{0.5f, 100, 30, {-12, 10}, {45, 10}}, Case{0.0f, 41, 21, {-12, 1}, {15, 5}},
                         Case{1.0f, 0, 0, {-19, -19}, {-5, -5}}})
    {
        auto processor = makeProcessor();
        PinComponent pin(*processor->modulationManager, false, false);
        pin.setRelativePosition(c.relX, 0.5f);
        QMButton button("b");
        button.addCompanion(&pin);
        // From another size, so every size lays out.
        button.setBounds(0, 0, c.width + 1, c.height + 1);
        // A new component is already 0 x 0, so without the call before this one the last case
        // would cause no resize and no layout.
        button.setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(pin.getPosition(), c.pin) << c.relX << " " << c.width;
        EXPECT_EQ(pin.getParentComponent(), &button);
        EXPECT_EQ(button.lockIndicator->getBounds(), juce::Rectangle<int>(c.lock.x, c.lock.y, 10, 10));

        QMSVGButton svg("svg");
        // Assigned directly and not through addCompanion, so the pin remains a child of button
        // while svg positions it.
        svg.companion = &pin;
        svg.setBounds(0, 0, c.width + 1, c.height + 1);
        svg.setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(pin.getPosition(), c.pin);
        // The image button's padlock is made but not shown.
        EXPECT_EQ(svg.lockIndicator->getParentComponent(), nullptr);
    }
}

TEST(ControlLayout, CompanionKeepsItsVisibility)
{
    auto processor = makeProcessor();
    for (const bool visible : {true, false})
    {
        PinComponent pin(*processor->modulationManager, false, false);
        // The hidden round matters most: adding the pin with addAndMakeVisible alone would show
        // it.
        pin.setVisible(visible);
        QMSlider slider("s");
        slider.addCompanion(&pin);
        EXPECT_EQ(pin.isVisible(), visible);
        EXPECT_EQ(pin.getParentComponent(), &slider);
        QMButton button("b");
        button.addCompanion(&pin, true);
        EXPECT_EQ(pin.getParentComponent(), &slider) << "keep-only takes the pin without adding it";
        EXPECT_EQ(button.companion, &pin);
        button.addCompanion(&pin);
        EXPECT_EQ(pin.isVisible(), visible);
        EXPECT_EQ(pin.getParentComponent(), &button);
    }
}
