/*
 * Checks a single modulation output, which scales incoming values by its depth and writes them to
 * its source pin. The depth lives in a parameter that a knob mirrors and edits, and a cable on the
 * depth pin shifts it. The same depth is saved to and read from XML, along with macro information.
 * Here the processor, frame and output are made anew for each test, and the output goes first at
 * the end because its pins and knob are referred to by the processor's modulation row.
 */
#include "plugin/gui/GuiTestSupport.h"

#include "gui/controls/AutomatableQMSlider.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationOutput.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameter.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// A frame stand-in: the output lays itself out in its parent's height.
class OutputFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        frame.setSize(frameWidth, frameHeight);
        // The last argument is the macro index, and -1 stands for none. The output is made before
        // it has a parent, so it gets its full height only from a later updateLayout.
        output = std::make_unique<ModulationOutput>(row(), nullptr, -1);
        frame.addAndMakeVisible(*output);
    }
    void TearDown() override
    {
        // The assignments hold the knob's address, so they are emptied before the output and its
        // knob are deleted.
        row().macroAssignments.clear();
        output.reset();
    }

    ModulationManager& row() { return *processor.modulationManager; }
    PinComponent& depthPin()
    {
        return *dynamic_cast<PinComponent*>(output->getDepthParameter().getModulationPin());
    }
    // Compares addresses without following them, so it can be asked about a pin that has already
    // been deleted.
    bool listed(const PinComponent* pin)
    {
        const auto& pins = row().getPins();
        return std::find(pins.begin(), pins.end(), pin) != pins.end();
    }

    static constexpr int frameWidth = 120, frameHeight = 200;
    ZeziAudioProcessor processor;
    juce::Component frame;
    std::unique_ptr<ModulationOutput> output;
};
} // namespace

TEST_F(OutputFixture, DepthScalesTheValueIntoTheSourcePin)
{
    struct Case
    {
        float depth, gain;
    };
    // Normalised depth 1 passes the value, 0.5 silences it, 0 inverts it.
    const Case cases[] = {{1.0f, 1.0f}, {0.5f, 0.0f}, {0.0f, -1.0f}, {0.75f, 0.5f}};
    auto& pin = output->getSourcePin();
    for (const auto& c : cases)
    {
        output->getDepthParameter().setValue(c.depth);
        // The previous pass left the pin mono, which would hide the separate voice value checked
        // below.
        pin.setMono(false);
        EXPECT_FLOAT_EQ(output->setValue(0.6f), 0.6f * c.gain) << c.depth;
        EXPECT_FLOAT_EQ(pin.getValue(), 0.6f * c.gain) << c.depth;
        EXPECT_FLOAT_EQ(output->setVoiceValue(-0.4f, 3), -0.4f * c.gain) << c.depth;
        EXPECT_FLOAT_EQ(pin.getValueForVoice(3), -0.4f * c.gain) << c.depth;
        EXPECT_FLOAT_EQ(pin.getValue(), 0.6f * c.gain) << "a voice write leaves the mono value";

        // A mono output hands every voice its whole-instrument value.
        pin.setMono(true);
        // The 0.9 must not show up: voice 5 reads the mono value written earlier in this pass, 0.6
        // times the gain.
        output->setVoiceValue(0.9f, 5);
        EXPECT_FLOAT_EQ(pin.getValueForVoice(5), 0.6f * c.gain) << c.depth;
    }
}

TEST_F(OutputFixture, ACableOnTheDepthPinChangesTheDepth)
{
    output->getDepthParameter().setValue(1.0f);
    // The sum is added to the normalised depth before it becomes a gain: 1 - 0.25 = 0.75, a gain
    // of 0.5, so 0.8 becomes 0.4.
    depthPin().setSum(-0.25f); // normalised 0.75: +50 %
    EXPECT_FLOAT_EQ(output->setValue(0.8f), 0.4f);
    depthPin().setSum(-0.25f);
    // Following the voice sum of 0.5 would push the depth to its top and give 0.8, so the expected
    // 0.4 tells the two apart.
    depthPin().setVoiceSum(2, 0.5f); // the voice write still follows the whole-instrument depth
    EXPECT_FLOAT_EQ(output->setVoiceValue(0.8f, 2), 0.4f);
    depthPin().setSum(0.0f);
    EXPECT_FLOAT_EQ(output->setValue(0.8f), 0.8f);
}

TEST_F(OutputFixture, TheAudioPathAllocatesNothing)
{
    output->getDepthParameter().setValue(0.3f);
    depthPin().setSum(0.1f);
    // Starts after the depth and cable are set, so that allocations made by the setup are not
    // counted.
    ScopedAllocationCounter counter;
    float total = 0.0f;
    for (int tick = 0; tick < 100; ++tick)
    {
        total += output->setValue(0.01f * (float)tick);
        for (int voice = 0; voice < 16; ++voice)
            total += output->setVoiceValue(0.02f * (float)tick, voice);
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
    EXPECT_TRUE(std::isfinite(total));
}

TEST_F(OutputFixture, ReaderKeepsOrClampsTheDepthAndReadsTheMacroIndex)
{
    struct Case
    {
        const char* name;
        const char* scale; // nullptr: attribute absent
        const char* macroIndex;
        float depth;
        int index;
    };
    // Finite numbers outside 0..1 are clamped, while text, infinities and NaN leave the depth as
    // it was. The value -999 is the exception: it means the attribute is missing, so it keeps 0.3
    // instead of clamping to 0 as -2 does. A missing macro index gives -1, but one that is not a
    // number gives 0.
    const Case cases[] = {
        {"present", "0.25", "2", 0.25f, 2},
        {"absent sentinel", "-999", nullptr, 0.3f, -1},
        {"absent", nullptr, nullptr, 0.3f, -1},
        {"above range", "5", "0", 1.0f, 0},
        {"below range", "-2", nullptr, 0.0f, -1},
        {"nan", "nan", nullptr, 0.3f, -1},
        {"infinite", "inf", nullptr, 0.3f, -1},
        {"overflowing", "1e999", nullptr, 0.3f, -1},
        {"non-numeric", "deep", nullptr, 0.3f, -1},
        {"non-numeric macro index reads 0", "0.75", "first", 0.75f, 0},
    };
    for (const auto& c : cases)
    {
        // Parameter and knob both start at 0.3, which differs from the default of 1, so a kept
        // depth cannot be mistaken for a reset one. The knob is set silently to leave the
        // parameter to the line above.
        output->getDepthParameter().setValue(0.3f);
        output->getDepthKnob().setValue(0.3, juce::dontSendNotification);
        juce::XmlElement element("out_0");
        if (c.scale != nullptr)
            element.setAttribute("scale", c.scale);
        if (c.macroIndex != nullptr)
            element.setAttribute("macroIndex", c.macroIndex);

        output->readFromXml(element);
        EXPECT_FLOAT_EQ(output->getDepthParameter().getValue(), c.depth) << c.name;
        EXPECT_NEAR(output->getDepthKnob().getValue(), c.depth, 1e-6) << c.name;
        EXPECT_EQ(output->getMacroIndex(), c.index) << c.name;
    }
}

TEST_F(OutputFixture, WriterSavesDepthMacroAndAutomationIndexOnlyWhenSet)
{
    output->getDepthKnob().setValue(0.25, juce::sendNotificationSync);
    juce::XmlElement plain("out_0");
    output->writeToXml(plain);
    EXPECT_DOUBLE_EQ(plain.getDoubleAttribute("scale"), 0.25);
    EXPECT_FALSE(plain.hasAttribute("macroIndex"));
    EXPECT_FALSE(plain.hasAttribute("automationIndex"));

    // The two indices differ on purpose: 4 comes from the output's constructor and 3 from the
    // row's assignment list, so a mix-up between the saved attributes would show.
    ModulationOutput indexed(row(), nullptr, 4);
    row().macroAssignments.push_back({&indexed.getDepthKnob(), 3});
    juce::XmlElement saved("out_1");
    indexed.writeToXml(saved);
    EXPECT_EQ(saved.getIntAttribute("macroIndex"), 4);
    EXPECT_EQ(saved.getIntAttribute("automationIndex"), 3);

    // Restoring it elsewhere assigns nothing.
    output->readFromXml(saved);
    // Reading takes over the macro index, 4, but adds no entry to the row's assignments, and -1 is
    // the answer for a knob without one.
    EXPECT_EQ(row().getMacroAssignment(&output->getDepthKnob()), -1);
    EXPECT_EQ(output->getMacroIndex(), 4);
    EXPECT_FLOAT_EQ(output->getDepthParameter().getValue(), 1.0f);
    // The entry points at the knob of the local output, which is destroyed when this test returns,
    // before TearDown would clear the list.
    row().macroAssignments.clear();
}

TEST_F(OutputFixture, KnobWritesTheDepthAndTellsTheHostTheStateChanged)
{
    ASSERT_NE(processor.stateChangedParameter, nullptr);
    ParameterRecorder stateChanged(*processor.stateChangedParameter);
    // The synchronous notification runs the knob's listeners before the call returns, so the
    // results can be checked without running the message loop.
    output->getDepthKnob().setValue(0.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(output->getDepthParameter().getValue(), 0.4f);
    EXPECT_EQ(stateChanged.events, statePulseEvents());
}

// A new output starts at its depth without a word to the host: no state-change pulse, not even one
// delivered later by the message loop, where a VST 2 host may still be creating the instance.
TEST_F(OutputFixture, ANewOutputTellsTheHostNothing)
{
    ASSERT_NE(processor.stateChangedParameter, nullptr);
    ParameterRecorder stateChanged(*processor.stateChangedParameter);
    auto fresh = std::make_unique<ModulationOutput>(row(), nullptr, -1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(stateChanged.events.empty());
    EXPECT_FLOAT_EQ((float)fresh->getDepthKnob().getValue(), ModulationOutput::defaultDepth);
    EXPECT_FLOAT_EQ(fresh->getDepthParameter().getValue(), (float)fresh->getDepthKnob().getValue());
}

TEST_F(OutputFixture, DragGesturesReachOnlyAnAssignedMacro)
{
    auto* macro = processor.getParameterByIndex(3);
    ASSERT_NE(macro, nullptr);
    ParameterRecorder recorder(*macro);
    auto& knob = output->getDepthKnob();

    // Without an assignment for this knob, the drag must not open a gesture on parameter 3. Once
    // the knob is paired with index 3, the same two calls produce one begin and one end.
    output->sliderDragStarted(&knob);
    output->sliderDragEnded(&knob);
    EXPECT_TRUE(recorder.events.empty());

    row().macroAssignments.push_back({&knob, 3});
    output->sliderDragStarted(&knob);
    output->sliderDragEnded(&knob);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(OutputFixture, RefreshMovesTheKnobOnlyPastTheThreshold)
{
    auto& knob = output->getDepthKnob();
    knob.setValue(0.5, juce::dontSendNotification);
    // A difference of 0.005 leaves the knob alone and one of 0.2 moves it. The knob therefore may
    // lag slightly behind the parameter, and code needing the exact depth should read the
    // parameter.
    output->getDepthParameter().setValue(0.505f);
    output->refreshDepthKnob();
    EXPECT_DOUBLE_EQ(knob.getValue(), 0.5);
    output->getDepthParameter().setValue(0.7f);
    output->refreshDepthKnob();
    EXPECT_NEAR(knob.getValue(), 0.7, 1e-6);
}

TEST_F(OutputFixture, ComponentTreeBeforeAndAfterLayout)
{
    ModulationOutput loose(row(), nullptr, -1);
    EXPECT_EQ(loose.getBounds(), juce::Rectangle<int>(0, 0, 30, 0)) << "no frame yet: no height";
    EXPECT_EQ(loose.getSourcePin().getBounds(), juce::Rectangle<int>(-1, -16, 32, 32));
    EXPECT_EQ(loose.getDepthKnob().getBounds(), juce::Rectangle<int>(11, 19, 8, 30));

    output->setTopLeftPosition(40, 10);
    // Collapsing changes the flag but not the layout. The position set by the caller is kept, and
    // the height is the frame's 200 less 46. In the 24 wide column the knob takes 8 to 16, and the
    // 32 wide pin is centred with 4 hanging over on both sides.
    for (bool collapsed : {false, true})
    {
        output->updateLayout(collapsed);
        EXPECT_EQ(output->isCollapsed(), collapsed);
        EXPECT_EQ(output->getBounds(), juce::Rectangle<int>(40, 10, 24, frameHeight - 46));
        EXPECT_EQ(output->getSourcePin().getBounds(), juce::Rectangle<int>(-4, 0, 32, 32));
        EXPECT_EQ(output->getDepthKnob().getBounds(), juce::Rectangle<int>(8, 30, 8, 52));
        EXPECT_EQ(output->getLabel().getBounds(), juce::Rectangle<int>(0, 83, 24, 10));
    }

    // Child order is also drawing order in JUCE, so the source pin, being last, is drawn over the
    // knob and label.
    ASSERT_EQ(output->getNumChildComponents(), 3);
    EXPECT_EQ(output->getChildComponent(0), &output->getLabel());
    EXPECT_EQ(output->getChildComponent(1), &output->getDepthKnob());
    EXPECT_EQ(output->getChildComponent(2), &output->getSourcePin());
    for (auto* child : output->getChildren())
        EXPECT_TRUE(child->isVisible());

    auto& knob = output->getDepthKnob();
    EXPECT_EQ(knob.getName(), "scale");
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_TRUE(knob.getDisplayFlag());
    EXPECT_FALSE(knob.isTextBoxEditable());
    EXPECT_DOUBLE_EQ(knob.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(knob.getMaximum(), 1.0);
    // This is the value that a double click or an Alt click brings back, and it equals the depth a
    // new output starts with.
    EXPECT_DOUBLE_EQ(knob.getDoubleClickReturnValue(), 1.0);
    EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
    EXPECT_EQ(knob.getParameter(), &output->getDepthParameter());

    auto& depth = output->getDepthParameter();
    EXPECT_EQ(depth.getName(100), "AMP");
    EXPECT_EQ(depth.xmlKey, "AMP");
    EXPECT_FLOAT_EQ(depth.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(depth.getScaledValue(), 1.0f);
    EXPECT_FALSE(depth.isAutomatable());
    EXPECT_FALSE(depth.randomizable);

    EXPECT_FALSE(output->getSourcePin().isTarget);
    EXPECT_TRUE(depthPin().isControlPin);
    EXPECT_TRUE(depthPin().isTarget);
    EXPECT_TRUE(listed(&output->getSourcePin()));
    EXPECT_TRUE(listed(&depthPin()));
    EXPECT_EQ(output->getLabel().getText(), "");
    output->setLabelText("X");
    output->setHelpText("Out X");
    EXPECT_EQ(output->getLabel().getText(), "X");
    EXPECT_EQ(output->getLabel().getTooltip(), "Out X");
}

TEST_F(OutputFixture, OnlyADoubleClickOrAnAltClickResetsTheDepth)
{
    output->updateLayout(false);
    auto& knob = output->getDepthKnob();
    // The knob is 52 high and its top is 1, so a click at height 50 lands close to 0. That is far
    // from the default of 1, which makes a move to the click and a reset easy to tell apart.
    const juce::Point<float> nearBottom{4.0f, 50.0f};
    juce::Component& asComponent = knob;

    knob.setValue(0.3, juce::dontSendNotification);
    asComponent.mouseDown(mouseEventOn(knob, leftButton(), nearBottom));
    asComponent.mouseUp(mouseEventOn(knob, juce::ModifierKeys(), nearBottom));
    EXPECT_LT(knob.getValue(), 0.5) << "a plain click moves the depth to the click, never to its default";

    knob.setValue(0.3, juce::dontSendNotification);
    const juce::ModifierKeys altClick(juce::ModifierKeys::leftButtonModifier |
                                      juce::ModifierKeys::altModifier);
    asComponent.mouseDown(mouseEventOn(knob, altClick, nearBottom));
    asComponent.mouseUp(mouseEventOn(knob, juce::ModifierKeys::altModifier, nearBottom));
    EXPECT_DOUBLE_EQ(knob.getValue(), 1.0);
}

TEST_F(OutputFixture, DeletingAnOutputTakesBothItsPinsOffTheRow)
{
    // The addresses are taken while the output exists, as the depth pin can no longer be reached
    // through it after the reset.
    const auto* source = &output->getSourcePin();
    const auto* depth = &depthPin();
    output.reset();
    EXPECT_FALSE(listed(source));
    EXPECT_FALSE(listed(depth));
}

TEST_F(OutputFixture, OddFrameHeightsNeverCrash)
{
    // The height is the frame's less 46, stopping at 0: frames of 0, 1 and 45 all give 0, and
    // 10000 gives 9954.
    for (int height : {0, 1, 45, 10000})
    {
        frame.setSize(frameWidth, height);
        output->updateLayout(false);
        EXPECT_GE(output->getHeight(), 0) << height;
        EXPECT_EQ(output->getHeight(), std::max(0, height - 46)) << height;
    }
}
