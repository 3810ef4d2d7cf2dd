// Cables dragged between pins of the row: drops on the right kind of pin connect, drops on nothing delete
// a picked-up cable, equal cables are not doubled; removal, replacement and visibility.
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulationViewport.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
class ModulationCables : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { processor = std::make_unique<ZeziAudioProcessor>(); }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        row().resetModulators();
        row().addModulator(ModulatorTypeTable::sineLfo);
        // Wide enough to show every frame: cables to pins scrolled out of view are hidden.
        row().setSize(2400, 800);
        row().setVisible(true);
        row().updateLayout(true);
        row().getViewport().setViewPosition(0, 0);
    }
    void TearDown() override
    {
        row().beginBlock();
        row().collectRetiredSources();
    }

    static ModulationManager& row() { return *processor->modulationManager; }
    static ModulationComponent& frame(int i) { return *row().getFrame(i); }
    static PinComponent* output(int f) { return frame(f).getOutputSource(0); }
    static PinComponent* knob(int f, int k) { return frame(f).getModulator()->getSliders()[k]->getPin(); }
    // The centre of a pin in the row's coordinates.
    static juce::Point<float> centreOf(const PinComponent& pin)
    {
        return (row().getLocalPoint(&pin, juce::Point<int>()) + juce::Point<int>(16, 16)).toFloat();
    }
    static juce::MouseEvent at(juce::Point<float> p) { return syntheticMouseEvent(row(), p); }
    static void drag(PinComponent* from, juce::Point<float> to)
    {
        if (from->isTarget)
            row().beginCableDrag(nullptr, from, at(centreOf(*from)));
        else
            row().beginCableDrag(from, nullptr, at(centreOf(*from)));
        row().dragCable(at(to));
        row().endCableDrag(at(to));
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
};
} // namespace

TEST_F(ModulationCables, APinIsFoundAnywhereOnItAtEveryEditorScale)
{
    // The row inside a scaled panel inside a host's scaled editor, as a window shows it: the mouse's point
    // comes in the row's own coordinates, and the pin is found there whatever scales lie above.
    auto* target = knob(3, 1);
    ASSERT_NE(target, nullptr);
    auto* parent = row().getParentComponent();
    juce::Component top, editor;
    top.addAndMakeVisible(editor);
    editor.addAndMakeVisible(row());
    for (const float host : {1.0f, 1.25f, 1.5f, 2.0f})
        for (const float panel : {1.0f, 0.75f, 1.5f})
        {
            SCOPED_TRACE(juce::String(host) + " x " + juce::String(panel));
            editor.setTransform(juce::AffineTransform::scale(host));
            row().setTransform(juce::AffineTransform::scale(panel).translated(0.0f, 7.0f));
            const auto c = centreOf(*target);
            for (const auto offset :
                 {juce::Point<float>(), juce::Point<float>(-14, -14), juce::Point<float>(14, 14)})
                EXPECT_EQ(row().getPinAt(c + offset), target) << offset.toString();
            EXPECT_NE(row().getPinAt(c + juce::Point<float>(18, 18)), target) << "beside it";
        }
    row().setTransform({});
    editor.removeChildComponent(&row());
    if (parent != nullptr)
        parent->addAndMakeVisible(row());
}

TEST_F(ModulationCables, DropsConnectBothWaysOnlyOntoTheOtherKind)
{
    auto* source = output(4);
    auto* target = knob(3, 1);
    ASSERT_TRUE(source != nullptr && target != nullptr);
    EXPECT_EQ(row().getPinAt(centreOf(*target)), target);

    drag(source, centreOf(*output(3)));
    EXPECT_TRUE(row().getCables().empty()) << "an output onto an output";
    drag(source, centreOf(*target));
    ASSERT_EQ(row().getCables().size(), 1u);
    EXPECT_TRUE(row().areConnected(source, target));
    EXPECT_EQ(target->getSources(), std::vector<PinComponent*>{source});
    EXPECT_EQ(frame(4).getNumOutputComponents(), 2) << "a connected output gets a spare";

    drag(target, centreOf(*source));
    EXPECT_EQ(row().getCables().size(), 1u) << "the same pair again, dragged from the input";
    EXPECT_EQ(target->getNumSources(), 1);

    drag(knob(3, 2), centreOf(*output(4)));
    EXPECT_EQ(row().getCables().size(), 2u);
    EXPECT_EQ(row().getDraggedCable(), nullptr);
}

TEST_F(ModulationCables, APickedUpCableMovesOrGoesWhenDroppedOnNothing)
{
    auto* source = output(4);
    auto* target = knob(3, 1);
    row().connectPins(source, target);
    auto* cable = row().getCables().front().get();

    // Picked up by its target end: the source stays, the cable follows the mouse to another input.
    row().removeConnector(cable);
    row().beginCableDrag(source, nullptr, syntheticMouseEvent(*cable, {}));
    EXPECT_EQ(row().getDraggedCable(), cable) << "the same cable is dragged on";
    const auto other = centreOf(*knob(3, 2));
    row().dragCable(at(other));
    EXPECT_TRUE(knob(3, 2)->highlighted);
    row().endCableDrag(at(other));
    EXPECT_TRUE(row().areConnected(source, knob(3, 2)));
    EXPECT_EQ(target->getNumSources(), 0);
    EXPECT_FALSE(knob(3, 2)->highlighted);

    // Picked up and dropped where no pin is: the connection is gone.
    cable = row().getCables().front().get();
    row().removeConnector(cable);
    row().beginCableDrag(source, nullptr, syntheticMouseEvent(*cable, {}));
    row().endCableDrag(at({2.0f, 2.0f}));
    EXPECT_TRUE(row().getCables().empty());
    EXPECT_EQ(knob(3, 2)->getNumSources(), 0);
}

TEST_F(ModulationCables, RetypingMovesKnobCablesByKeyAndDropsTheUnmatched)
{
    row().connectPins(output(4), knob(3, 0)); // AMP: every type has it
    row().connectPins(output(4), knob(3, 1)); // FREQ: the placeholder types have none
    ASSERT_EQ(row().getCables().size(), 2u);
    frame(3).getController()->switchModulatorType(13);
    ASSERT_EQ(row().getCables().size(), 1u);
    EXPECT_EQ(row().getCables().front()->getTargetPin(), knob(3, 0));
    EXPECT_EQ(knob(3, 0)->getSources(), std::vector<PinComponent*>{output(4)});
}

TEST_F(ModulationCables, HiddenCablesShowAgainWhenADragStarts)
{
    row().connectPins(output(4), knob(3, 0));
    row().setCablesHidden(true);
    EXPECT_FALSE(row().getCables().front()->isVisible());
    row().beginCableDrag(output(4), nullptr, at(centreOf(*output(4))));
    EXPECT_FALSE(row().areCablesHidden());
    EXPECT_TRUE(row().getCables().front()->isVisible());
    row().endCableDrag(at({2.0f, 2.0f}));
}
