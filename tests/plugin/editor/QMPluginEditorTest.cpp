/*
 * Checks how an editor panel ties its controls to the processor's parameters, and how the host
 * window shows that panel at different sizes. The binding tests build a small panel of their own,
 * then move a parameter or a control and look at the other side, calling the timer's tick by hand.
 * The window tests use the panel the processor hands out: createEditor places it in a window,
 * which scales it by a transform and records its size in the processor. A window can be closed and
 * another opened around the same panel, so the tests also check what is left behind after closing.
 */
#include "editor/QMPluginEditor.h"
#include "editor/QMPluginEditorWindow.h"
#include "support/Gallery.h"
#include "editor/QMLogo.h"
#include "editor/QMOVToolbar.h"
#include "editor/QMPresetMenu.h"
#include "editor/QMTooltipWindow.h"
#include "gui/QMLookAndFeel.h"
#include "editor/ZeziAudioProcessorEditor.h"

#include "gui/controls/QMButton.h"
#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMSlider.h"
#include "modulation/ModulationManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
// A panel with one slider, one combo box and one button bound the way a product's panel binds them.
class BindingPanel : public QMPluginEditor
{
public:
    // The indices say which parameter each control is bound to. The slider and the button may
    // share one, but the panel's map keeps a single control for each index.
    BindingPanel(QMPluginProcessor& p, int sliderIndex, int comboIndex, int buttonIndex)
        : QMPluginEditor(p), sliderIndex(sliderIndex), comboIndex(comboIndex), buttonIndex(buttonIndex)
    {
        slider.setSize(100, 20);
        addAndMakeVisible(slider);
        addAndMakeVisible(combo);
        addAndMakeVisible(button);
        // Called here and not from the base constructor: only now are the controls and indices
        // built, and only now do virtual calls reach this class's attach methods.
        initialise();
        setSize(300, 200);
    }

    ~BindingPanel() override
    {
        // The controls are members and are destroyed before the base class that listens to them,
        // so the listening ends here first.
        slider.removeListener(this);
        button.removeListener(this);
    }

    void attachSliders() override
    {
        // A change while initialising never reaches the parameter.
        slider.setValue(0.123, juce::sendNotificationSync);
        // Bound between two loud changes, 0.123 before and 0.987 after. With the parameter at 0.5,
        // both must be swallowed and the slider must end up at 0.5.
        attachSlider(&slider, sliderIndex);
        slider.setValue(0.987, juce::sendNotificationSync);
    }
    void attachComboBoxes() override { attachComboBox(&combo, comboIndex); }
    void attachButtons() override { attachButton(&button, buttonIndex); }

    using QMPluginEditor::attachSlider;

    QMSlider slider;
    QMComboBox combo;
    QMButton button;
    int sliderIndex, comboIndex, buttonIndex;
};

// Counts the gestures a host would see and ignores the values. It lives on a test's stack while
// the parameter lives on, so each test removes it before it returns.
class GestureCounter : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged(int, float) override {}
    // The conditional yields the counter itself and not a copy, so the increment lands in begins
    // or ends.
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }
    int begins = 0, ends = 0;
};

class QMPluginEditorBinding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        // Takes the first choice parameter and the first two others. With a plain, a choice and a
        // plain parameter in that order, automatable becomes 0, comboIndex 1 and hidden 2.
        for (int i = 0; i < static_cast<int>(processor->parameters.size()); ++i)
        {
            auto* p = processor->parameters[(size_t)i];
            const bool choice = dynamic_cast<QMParameterComboBox*>(p) != nullptr;
            if (choice && comboIndex < 0)
                comboIndex = i;
            else if (!choice && automatable < 0)
                automatable = i;
            else if (!choice && hidden < 0)
                hidden = i;
        }
        // The synthesizer's parameters are all automatable: one stands in for a hidden one.
        processor->getParameterByIndex(hidden)->notAutomatable = true;
        ASSERT_GE(automatable, 0);
        ASSERT_GE(hidden, 0);
        ASSERT_GE(comboIndex, 0);
        // A known start, different from the 0.123 and 0.987 the panel sends while it initialises,
        // so either of them leaking through would show.
        processor->getParameterByIndex(automatable)->setValueNotifyingHost(0.5f);
    }

    void TearDown() override
    {
        // TearDown runs even if an assertion in SetUp failed, so the index may still be -1 here.
        if (hidden >= 0)
            processor->getParameterByIndex(hidden)->notAutomatable = false;
    }

    std::unique_ptr<ZeziAudioProcessor> processor;
    int automatable = -1, hidden = -1, comboIndex = -1;
};

TEST_F(QMPluginEditorBinding, InitialisingPushesNothingIntoTheParameters)
{
    const float comboBefore = processor->getParameterByIndex(comboIndex)->getValue();
    BindingPanel panel(*processor, automatable, comboIndex, automatable);
    EXPECT_FLOAT_EQ(processor->getParameterByIndex(automatable)->getValue(), 0.5f);
    // The slider shows the parameter's value, so initialising must also have read the parameter
    // back after the last change of 0.987.
    EXPECT_NEAR(panel.slider.getValue(), 0.5, 1.0e-6);
    // The combo box's first selection is not pushed, neither now nor on the first ticks.
    for (int tick = 0; tick < 3; ++tick)
        panel.refreshAllControls();
    EXPECT_FLOAT_EQ(processor->getParameterByIndex(comboIndex)->getValue(), comboBefore);
    EXPECT_FALSE(panel.combo.pendingUserChange);
}

TEST_F(QMPluginEditorBinding, AHostChangeShowsWithinOneTickWithoutFeedback)
{
    BindingPanel panel(*processor, automatable, comboIndex, automatable);
    auto* parameter = processor->getParameterByIndex(automatable);
    GestureCounter counter;
    parameter->addListener(&counter);
    int changes = 0;
    // This callback runs only for changes that send a notification, so a count of 0 shows that the
    // refresh was silent.
    panel.slider.onValueChange = [&changes]
    {
        ++changes;
    };
    parameter->setValueNotifyingHost(0.8f);
    // The tick is called directly, so the test needs neither a running message loop nor a wait.
    panel.timerCallback();
    EXPECT_NEAR(panel.slider.getValue(), 0.8, 1.0e-6);
    // The refresh sets the slider without notification: no write back, no gesture.
    EXPECT_EQ(changes, 0);
    // A second tick would bring out a late write back: the parameter must still hold 0.8.
    panel.timerCallback();
    EXPECT_FLOAT_EQ(parameter->getValue(), 0.8f);
    EXPECT_EQ(counter.begins, 0);
    parameter->removeListener(&counter);
}

TEST_F(QMPluginEditorBinding, ADragMakesOneGesturePairOnlyForAutomatableParameters)
{
    for (const bool isAutomatable : {true, false})
    {
        SCOPED_TRACE(isAutomatable);
        const int index = isAutomatable ? automatable : hidden;
        // A new panel for each pass, because the slider is bound to its parameter at construction.
        BindingPanel panel(*processor, index, comboIndex, automatable);
        GestureCounter counter;
        auto* parameter = processor->getParameterByIndex(index);
        parameter->addListener(&counter);
        auto& s = panel.slider;
        const auto mods = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        // One press, three moves and one release, all inside the slider's width of 100. The three
        // moves belong to one gesture, so the counts are 1 and 1, or 0 and 0 for the hidden
        // parameter.
        s.mouseDown(syntheticMouseEvent(s, {10.0f, 10.0f}, mods));
        for (float x : {20.0f, 40.0f, 60.0f})
            s.mouseDrag(syntheticMouseEvent(s, {x, 10.0f}, mods));
        s.mouseUp(syntheticMouseEvent(s, {60.0f, 10.0f}, mods));
        EXPECT_EQ(counter.begins, isAutomatable ? 1 : 0);
        EXPECT_EQ(counter.ends, isAutomatable ? 1 : 0);
        parameter->removeListener(&counter);
    }
}

TEST_F(QMPluginEditorBinding, ControlIndexAnswersForControlsAndTheirDirectChildren)
{
    BindingPanel panel(*processor, automatable, comboIndex, automatable);
    EXPECT_EQ(panel.getControlParameterIndex(panel.slider), automatable);
    ASSERT_NE(panel.slider.lockIndicator, nullptr);
    // The indicator is made a child of the slider here, so that the lookup has to go one level up
    // from it to find the control.
    panel.slider.addChildComponent(*panel.slider.lockIndicator);
    EXPECT_EQ(panel.getControlParameterIndex(*panel.slider.lockIndicator), automatable);
    EXPECT_EQ(panel.getControlParameterIndex(panel), -1);
    // Two levels below the slider, so the lookup must not climb that far. Declared after the
    // panel, it is destroyed first and detaches itself from its parent.
    juce::Component grandChild;
    panel.slider.lockIndicator->addChildComponent(grandChild);
    EXPECT_EQ(panel.getControlParameterIndex(grandChild), -1);
    // A control of a parameter the host does not see answers -1.
    BindingPanel hiddenPanel(*processor, hidden, comboIndex, automatable);
    EXPECT_EQ(hiddenPanel.getControlParameterIndex(hiddenPanel.slider), -1);
    // The second binding of an index replaces the first in the map.
    QMSlider second;
    panel.attachSlider(&second, automatable);
    EXPECT_EQ(panel.getParameterIndexMap()[(size_t)automatable], &second);
    // The panel's destructor removes itself only from its own slider and button, so this extra
    // binding is undone by hand.
    second.removeListener(&panel);
}

TEST_F(QMPluginEditorBinding, HighlightTakesOnlyIndicesInsideTheMap)
{
    // The button gets the hidden index here, so that slider and button have separate entries and a
    // highlight on one can be told from the other.
    BindingPanel panel(*processor, automatable, comboIndex, hidden);
    // The map has one entry for each parameter, bound or not. Valid indices run from 0 to count -
    // 1, which makes count itself the first bad one.
    const int count = static_cast<int>(panel.getParameterIndexMap().size());
    EXPECT_EQ(count, static_cast<int>(processor->parameters.size()));
    for (const int bad :
         {-1, -1000, count, count + 5, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
        panel.setControlHighlight({bad, true, juce::Colours::red});
    EXPECT_FALSE(panel.slider.highlighted);
    EXPECT_FALSE(panel.button.highlighted);
    panel.setControlHighlight({automatable, true, juce::Colours::red});
    EXPECT_TRUE(panel.slider.highlighted);
    EXPECT_EQ(panel.slider.highlightColour, juce::Colours::red);
    EXPECT_FALSE(panel.button.highlighted);
    // The window passes highlights and lookups on to the panel it shows. It is declared after the
    // panel and so goes first, while the panel still exists.
    QMPluginEditorWindow window(*processor, &panel);
    window.setControlHighlight({automatable, false, juce::Colours::red});
    EXPECT_FALSE(panel.slider.highlighted);
    window.setControlHighlight({-7, true, juce::Colours::blue});
    EXPECT_FALSE(panel.slider.highlighted);
    EXPECT_EQ(window.getControlParameterIndex(panel.slider), automatable);
}

TEST_F(QMPluginEditorBinding, TextToValueClampsAndIgnoresNonNumbers)
{
    BindingPanel panel(*processor, automatable, comboIndex, automatable);
    EXPECT_FLOAT_EQ(panel.textToNormalisedValue("0.25"), 0.25f);
    EXPECT_FLOAT_EQ(panel.textToNormalisedValue("7"), 1.0f);
    EXPECT_FLOAT_EQ(panel.textToNormalisedValue("-3"), 0.0f);
    EXPECT_FLOAT_EQ(panel.textToNormalisedValue("abc"), 0.0f);
    // Comparisons with NaN are false, so a plain clamp would let it through. It needs an answer of
    // its own, here 0.
    EXPECT_FLOAT_EQ(panel.textToNormalisedValue("nan"), 0.0f);
}

// --- the host window ---------------------------------------------------------------------------

class QMPluginEditorWindowScaling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        // This is the panel itself and not a window. Each test opens its own window around it.
        panel = processor->getPluginEditor();
        ASSERT_NE(panel, nullptr);
    }
    std::unique_ptr<ZeziAudioProcessor> processor;
    QMPluginEditor* panel = nullptr;
};

TEST_F(QMPluginEditorWindowScaling, OneTransformScalesByHeightAndExtraWidthWidensThePanel)
{
    // The sizes and scales below are worked out from 1052 by 710, so another design size must stop
    // the test here.
    ASSERT_EQ(panel->getDesignWidth(), 1052);
    ASSERT_EQ(panel->getDesignHeight(), 710);
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    auto& w = dynamic_cast<QMPluginEditorWindow&>(*window);
    EXPECT_EQ(w.getWidth(), 1052);
    EXPECT_EQ(w.getHeight(), 710);
    EXPECT_TRUE(panel->isTimerRunning());
    // The scale is the smaller of height / 710 and width / 1052, and the panel is width / scale
    // wide. At 2504 by 1420 that is 2.0 and 1252, so the panel widens. At 1400 by 1000 the height
    // would allow 1.41 but the width only 1.33, so the panel stays 1052 wide and about 945 of the
    // 1000 pixels are filled.
    struct Case
    {
        int width, height;
        double scale;
        int panelWidth;
    } cases[] = {{1578, 1065, 1.5, 1052},
                 {2104, 1420, 2.0, 1052},
                 {2504, 1420, 2.0, 1252},
                 // Sizes a host sets that are narrower than the design's proportion: the width decides.
                 {1400, 1000, 1400.0 / 1052, 1052},
                 {1100, 1400, 1100.0 / 1052, 1052},
                 {1052, 710, 1.0, 1052}};
    // The cases run in one window, one after the other. The last returns to 1052 by 710 and must
    // give 1.0 again, so scales must not build up from one size to the next.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        w.setSize(c.width, c.height);
        EXPECT_EQ(w.getWidth(), c.width);
        EXPECT_EQ(w.getHeight(), c.height);
        EXPECT_NEAR(w.getScale(), c.scale, 1.0e-9);
        // Both diagonal entries must match the scale, or the panel would be stretched in one
        // direction.
        EXPECT_NEAR(panel->getTransform().mat00, c.scale, 1.0e-6);
        EXPECT_NEAR(panel->getTransform().mat11, c.scale, 1.0e-6);
        // Wholly inside the window, centred in the height it leaves.
        const auto shown = panel->getBoundsInParent();
        EXPECT_TRUE(w.getLocalBounds().contains(shown)) << shown.toString();
        // The space below minus the space above. One pixel is allowed because an odd remainder
        // cannot be halved: 55 spare pixels split into 27 and 28.
        EXPECT_LE(std::abs((c.height - shown.getBottom()) - shown.getY()), 1) << shown.toString();
        EXPECT_EQ(panel->getWidth(), c.panelWidth);
        // Only sizes that leave bands above and below get a picture, which here are 1400 by 1000
        // and 1100 by 1400.
        if (shown.getHeight() < c.height)
            writeGalleryImage("host_size_" + juce::String(c.width) + "x" + juce::String(c.height),
                              w.createComponentSnapshot(w.getLocalBounds(), true, 0.5f));
        // The panel's own size is in design units, before the transform, so its height stays 710
        // at every scale.
        EXPECT_EQ(panel->getHeight(), 710);
        EXPECT_EQ(processor->storedWindowWidth, w.getWidth());
        EXPECT_EQ(processor->storedWindowHeight, w.getHeight());
        // Also in design units: the toolbar is 24 high and ends at the bottom edge, 710 - 24 =
        // 686, and it follows the panel's extra width.
        EXPECT_EQ(panel->getToolbar()->getBounds(), juce::Rectangle<int>(0, 686, c.panelWidth, 24));
    }
    window.reset();
    // The panel outlives the window; its timer stops.
    EXPECT_FALSE(panel->isTimerRunning());
    EXPECT_EQ(panel->getParentComponent(), nullptr);
    EXPECT_EQ(panel->getHostWindow(), nullptr);
}

// The corner resizer keeps the design's proportion as the least width at a height; a host's size does not
// go through it.
TEST_F(QMPluginEditorWindowScaling, TheUsersDragKeepsTheProportionAndLimits)
{
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    auto* constrainer = window->getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    // The least width is height * 1052 / 710, cut to a whole number: 1000 gives 1481.7 and so
    // 1481. A width of 2000 is above that and stays. A drag to 100 by 100 stops at 526 by 355,
    // half the design size.
    struct Case
    {
        juce::Rectangle<int> asked, given;
    } cases[] = {{{0, 0, 1200, 1000}, {0, 0, 1481, 1000}},
                 {{0, 0, 2000, 1000}, {0, 0, 2000, 1000}},
                 {{0, 0, 100, 100}, {0, 0, 526, 355}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked.toString());
        auto bounds = c.asked;
        // The four flags stand for top, left, bottom and right. Only the last two are set, as in a
        // drag of the bottom right corner, so the position stays at 0, 0. The call changes the
        // rectangle in place, hence the copy.
        constrainer->checkBounds(bounds, window->getBounds(), {}, false, false, true, true);
        EXPECT_EQ(bounds, c.given);
    }
}

// Tips are laid out inside the editor: the dice's long tip at the top right corner stays whole.
TEST_F(QMPluginEditorWindowScaling, TooltipsStayInsideTheEditor)
{
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    auto* editor = dynamic_cast<ZeziAudioProcessorEditor*>(panel);
    ASSERT_NE(editor, nullptr);
    auto& tips = panel->getTooltipWindow();
    EXPECT_EQ(tips.getParentComponent(), panel);
    tips.setLookAndFeel(&panel->getLookAndFeel());
    dynamic_cast<QMLookAndFeel&>(panel->getLookAndFeel()).tooltipsShown = true;
    auto& dice = editor->getPresetBar()->getDiceButton();
    // Positions are given on the screen, while the tip's resulting bounds are relative to its
    // parent, the panel. That is why they can be compared with the panel's local bounds.
    for (const auto corner : {dice.getScreenBounds().getTopRight(), panel->getScreenBounds().getTopRight(),
                              panel->getScreenBounds().getBottomLeft()})
    {
        tips.displayTip(corner, dice.getTooltip());
        EXPECT_TRUE(panel->getLocalBounds().contains(tips.getBounds())) << tips.getBounds().toString();
        // An empty tip would also count as inside the panel, so the width shows that the text was
        // really laid out.
        EXPECT_GT(tips.getWidth(), 100);
    }
    tips.hideTip();
}

TEST_F(QMPluginEditorWindowScaling, ReopensAtTheStoredSizeAndResetsToTheDesignSize)
{
    {
        // This window closes at the end of the block. Only the size recorded in the processor can
        // carry 1300 by 800 to the next one.
        std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
        window->setSize(1300, 800);
    }
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    auto& w = dynamic_cast<QMPluginEditorWindow&>(*window);
    EXPECT_EQ(w.getWidth(), 1300);
    EXPECT_EQ(w.getHeight(), 800);
    w.resetToDesignSize();
    EXPECT_EQ(w.getBounds().getWidth(), 1052);
    EXPECT_EQ(w.getHeight(), 710);
    EXPECT_NEAR(w.getScale(), 1.0, 1.0e-12);
}

TEST_F(QMPluginEditorWindowScaling, ANewProportionFollowsIntoTheWindow)
{
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    auto& w = dynamic_cast<QMPluginEditorWindow&>(*window);
    // The change is made on the panel, and the open window has to follow by itself. At scale 1 its
    // height equals the design height, here half of 1052.
    panel->setDesignSize(1052, 526);
    EXPECT_EQ(w.getHeight(), 526);
    EXPECT_EQ(w.getWidth(), 1052);
    panel->setDesignSize(1052, 710);
    EXPECT_EQ(w.getHeight(), 710);
}

TEST_F(QMPluginEditorWindowScaling, OpeningAndClosingManyTimesLeavesThePanelWhole)
{
    auto* editor = dynamic_cast<ZeziAudioProcessorEditor*>(panel);
    ASSERT_NE(editor, nullptr);
    for (int i = 0; i < 100; ++i)
    {
        // Each window is destroyed at the end of its pass, so the next one has to take over a
        // panel that was just released.
        std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
        editor->setPresetBrowserShown(true);
        // Headless, the About click finds no desktop and does nothing; it must not crash either.
        if (i % 10 == 0 && std::getenv("DISPLAY") == nullptr)
            editor->getLogo()->buttonClicked(&editor->getLogo()->getAboutButton());
        // The sizes vary so that width and height take turns in deciding the scale: 1058 by 716 at
        // i = 6 is limited by its width, 1059 by 710 at i = 7 by its height.
        window->setSize(1052 + i, 710 + i % 7);
        editor->setPresetBrowserShown(false);
    }
    EXPECT_EQ(panel->getParentComponent(), nullptr);
    EXPECT_FALSE(editor->getLogo()->getCreditsWindow().isOnDesktop());
    // The modulation manager must still be a child of the panel after a hundred windows, neither
    // lost nor left with one of them.
    EXPECT_EQ(processor->modulationManager->getParentComponent(), panel);
}
} // namespace
