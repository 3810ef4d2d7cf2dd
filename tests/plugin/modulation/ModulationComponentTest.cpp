/*
 * Checks how a modulation frame turns its modulator's values into output pin values, how many
 * outputs it keeps as cables come and go, and how it handles type switches, XML, menu results,
 * layout and painting. Tests about values swap in a modulator with fixed numbers, run the mono
 * step or the voice step, and read the result at each output's source pin. Tests about cables
 * connect target pins and call rebuildOutputs after a change, since the output count is settled
 * there. Frames and targets share the fixture's row, so the cable tests clear the frame's
 * connections before both are destroyed.
 */
#include "plugin/modulation/ModulationControlsTestSupport.h"

#include "modulation/EffectMonoPolyButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "processor/parameters/QMParameter.h"
#include "support/AllocationCounter.h"
#include "support/DrawingProbes.h"
#include "support/Gallery.h"

#include <array>

using namespace modcontrols_test;

namespace
{
// A modulator with a fixed shared value and, when asked, value tables of its own.
class ConstantModulator : public TestModulator
{
public:
    ConstantModulator(ModulationManager& m, ModulationComponent* f, float v, int outputs)
        : TestModulator(m, f), constant(v), numOutputs(outputs)
    {
        setNumOutputSlots(outputs);
    }
    // Ignores the record, so every voice gets the same number.
    float getNextValue(QMVoiceRecord&) override { return constant; }
    int getNumOutputs() const override { return numOutputs; }

    float constant;
    // With 0 the frame scales the shared value from getNextValue; with a positive count it reads
    // the value tables, one column per output.
    int numOutputs;
};

class ModulationComponentTest : public ControlsFixture
{
protected:
    // The rebuild gives the frame its type's starting outputs: one for type 10, nine for type 23.
    // Tests of restoring construct the frame directly instead, because the restore has to create
    // the outputs itself.
    std::unique_ptr<ModulationComponent> makeFrame(int type)
    {
        auto frame = std::make_unique<ModulationComponent>(row(), type);
        frame->rebuildOutputs();
        return frame;
    }

    ConstantModulator& useConstant(ModulationComponent& frame, float value, int outputs)
    {
        auto modulator = std::make_unique<ConstantModulator>(row(), &frame, value, outputs);
        // Taken before the move, which leaves the unique_ptr null. The reference stays good only
        // while the frame's controller keeps this modulator, so it must not be used after a type
        // switch.
        auto& m = *modulator;
        frame.getController()->adoptModulator(std::move(modulator));
        return m;
    }

    // Stands for a parameter's modulation input; registered with the row and leaving it when destroyed.
    struct Target
    {
        // A nested struct has no fixture instance to call on, so this works only because row() is
        // static.
        explicit Target(const juce::String& name) : pin(row(), false, true) { pin.setParameterXmlName(name); }
        PinComponent pin;
    };

    // Call this while the frame and its targets are both alive. Targets are declared before the
    // frame in the tests, so the frame is destroyed first.
    static void disconnectAll(ModulationComponent& frame) { row().removeConnectionsOfOutputs(frame); }

    QMVoiceRecord record;
};

// Lists the source index of each output from left to right, so one comparison covers the count,
// the order and the grouping.
std::vector<int> indices(const ModulationComponent& frame)
{
    std::vector<int> result;
    for (int i = 0; i < frame.getNumOutputComponents(); ++i)
        result.push_back(frame.getOutput(i)->getMacroIndex());
    return result;
}

juce::StringArray itemTexts(const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The iterator stays on the top level unless told to recurse, and it also visits separators,
    // so a separator would show up in the result as an empty text.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        texts.add(it.getItem().text);
    return texts;
}
} // namespace

// --- steps ---------------------------------------------------------------------------------------------

TEST_F(ModulationComponentTest, MonoAndVoiceStepsScaleTheValueByTheDepth)
{
    struct Case
    {
        int outputs;
        float value;
        std::array<float, 2> table;
        float depth; // normalised: -1..1 across 0..1
        std::array<float, 2> expected;
    };
    // Depth 0.9 maps to 0.8, so 0.5 gives 0.4 on both outputs. Depth 0.75 maps to 0.5, so the
    // table's 0.25 and -0.75 give 0.125 and -0.375; the shared 0.9 would give 0.45, which shows
    // that it is not used.
    const Case cases[] = {
        {0, 0.5f, {0.0f, 0.0f}, 0.9f, {0.4f, 0.4f}},
        {2, 0.9f, {0.25f, -0.75f}, 0.75f, {0.125f, -0.375f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.outputs);
        auto frame = makeFrame(10);
        auto& m = useConstant(*frame, c.value, c.outputs);
        // The voice step does nothing while the modulator is mono.
        m.setMono(false);
        while (frame->getNumOutputComponents() < 2)
            frame->addOutput();
        for (int i = 0; i < 2; ++i)
        {
            frame->getOutput(i)->getDepthParameter().setValue(c.depth);
            if (c.outputs > 0)
            {
                m.outputValues[(size_t)i] = c.table[(size_t)i];
                // Only voice 3 is filled, so the voice step below has to run for voice 3. Both
                // tables hold the same numbers, which lets one expected value serve both steps.
                m.voiceOutputValues[3][(size_t)i] = c.table[(size_t)i];
            }
        }
        frame->tickMono(record);
        frame->runVoiceStep(record, 3);
        for (int i = 0; i < 2; ++i)
        {
            auto& pin = frame->getOutput(i)->getSourcePin();
            EXPECT_FLOAT_EQ(pin.getValue(), c.expected[(size_t)i]);
            EXPECT_FLOAT_EQ(pin.getVoiceSum(3), c.expected[(size_t)i]);
        }

        // Disabled: every output gives 0 in both steps.
        m.setDisabled(true);
        // The pins still hold the scaled values from above, so a zero here shows that the disabled
        // steps write 0 and do not merely skip the output.
        frame->tickMono(record);
        frame->runVoiceStep(record, 3);
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(frame->getOutput(i)->getSourcePin().getValue(), 0.0f);
            EXPECT_EQ(frame->getOutput(i)->getSourcePin().getVoiceSum(3), 0.0f);
        }
    }
}

TEST_F(ModulationComponentTest, NoVoiceStepWhileMonoAndBusyStopsTheLoops)
{
    auto frame = makeFrame(10);
    auto& m = useConstant(*frame, 0.5f, 0);
    m.setMono(true);
    auto& pin = frame->getOutput(0)->getSourcePin();
    // A planted value that the step would never produce, as the modulator gives 0.5 at the default
    // depth. Finding 0.125 afterwards means nothing was written.
    pin.setVoiceValue(0.125f, 2);
    frame->runVoiceStep(record, 2);
    EXPECT_EQ(pin.getVoiceSum(2), 0.125f);
    // The step itself also stays put while the switch reads mono.
    frame->tickVoice(record, 2);
    EXPECT_EQ(pin.getVoiceSum(2), 0.125f);

    // With mono off, the busy flag is the only thing left that can hold the voice step back.
    m.setMono(false);
    frame->setBusy(true);
    pin.setValue(0.25f);
    frame->tickMono(record);
    frame->runVoiceStep(record, 2);
    EXPECT_EQ(pin.getValue(), 0.25f);
    EXPECT_EQ(pin.getVoiceSum(2), 0.125f);
    frame->setBusy(false);
    frame->tickMono(record);
    // Shows that the flag alone stopped the loop. The depth was never set, so the default passes
    // 0.5 through unscaled.
    EXPECT_FLOAT_EQ(pin.getValue(), 0.5f);
}

TEST_F(ModulationComponentTest, OrdinaryOutputsReadTheirPositionPerVoice)
{
    // Outputs left with index 0 by a single-value rebuild must not all read column 0.
    auto frame = makeFrame(10);
    auto& m = useConstant(*frame, 0.0f, 2);
    m.setMono(false);
    frame->addOutput();
    // Both outputs claim column 0, so reading by index would give 0.2 for the second output, and
    // falling back to the shared value would give 0. Reading by position gives 0.6.
    frame->getOutput(0)->setMacroIndex(0);
    frame->getOutput(1)->setMacroIndex(0);
    m.voiceOutputValues[1] = {0.2f, 0.6f};
    // Assigning the list leaves only two entries; this brings the table back to its full slot
    // count with zeros.
    m.voiceOutputValues[1].resize(Modulator::defaultOutputSlots, 0.0f);
    frame->tickVoice(record, 1);
    EXPECT_FLOAT_EQ(frame->getOutput(1)->getSourcePin().getVoiceSum(1), 0.6f);
}

TEST_F(ModulationComponentTest, StepsDoNotAllocate)
{
    auto frame = makeFrame(10);
    auto& m = useConstant(*frame, 0.5f, 2);
    m.setMono(false);
    frame->rebuildOutputs();
    // One mono step runs before counting starts, so one-time work in it is not counted. The voice
    // step gets no such run, so its first call counts too.
    frame->tickMono(record);
    ScopedAllocationCounter counter;
    for (int i = 0; i < 64; ++i)
    {
        frame->tickMono(record);
        // Voices 0 to 15 take turns, four passes each.
        frame->runVoiceStep(record, i % 16);
    }
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

// --- output rules --------------------------------------------------------------------------------------

TEST_F(ModulationComponentTest, SharedValueKeepsConnectedOutputsAndOneSpare)
{
    Target a("frameTestA"), b("frameTestB");
    auto frame = makeFrame(10);
    ASSERT_EQ(frame->getNumOutputComponents(), 1);

    a.pin.addSource(frame->getOutputSource(0));
    // The count is connected outputs plus one spare: one cable gives 2 outputs, two cables give 3.
    frame->rebuildOutputs();
    ASSERT_EQ(frame->getNumOutputComponents(), 2);

    b.pin.addSource(frame->getOutputSource(1));
    frame->rebuildOutputs();
    ASSERT_EQ(frame->getNumOutputComponents(), 3);
    EXPECT_EQ(indices(*frame), (std::vector<int>{0, 0, 0}));

    // Deleting the first cable deletes the first output.
    auto* second = frame->getOutputSource(1);
    a.pin.removeSource(frame->getOutputSource(0));
    frame->rebuildOutputs();
    ASSERT_EQ(frame->getNumOutputComponents(), 2);
    // The surviving output is the same object moved down to position 0, not a new one, so the
    // cable to the second target stays valid.
    EXPECT_EQ(frame->getOutputSource(0), second);
    // This index is one higher than the position that getOutputSource takes: the source at
    // position 0 reports 1.
    EXPECT_EQ(frame->indexOfOutputSource(second), 1);
    EXPECT_EQ(frame->getOutputSource(5), nullptr);
    EXPECT_EQ(frame->getOutputSource(-1), nullptr);
    disconnectAll(*frame);
}

TEST_F(ModulationComponentTest, GroupsGetASpareAfterAConnectedLastOutput)
{
    struct Case
    {
        int type;
        int sources;
    };
    for (const auto& c : {Case{23, 9}, Case{21, 32}})
    {
        SCOPED_TRACE(c.type);
        Target a("frameTestGroupA"), b("frameTestGroupB");
        auto frame = makeFrame(c.type);
        ASSERT_EQ(frame->getNumOutputComponents(), c.sources);
        for (int s = 0; s < c.sources; ++s)
            EXPECT_EQ(frame->countOutputsWithIndex(s), 1);

        a.pin.addSource(frame->getOutputSource(3));
        frame->rebuildOutputs();
        ASSERT_EQ(frame->getNumOutputComponents(), c.sources + 1);
        // The spare goes in directly behind its own group, so the indices run 0, 1, 2, 3, 3, 4 and
        // every later source moves up one position.
        EXPECT_EQ(frame->getOutput(4)->getMacroIndex(), 3);
        EXPECT_EQ(frame->getOutput(5)->getMacroIndex(), 4);
        EXPECT_TRUE(frame->isIndexConnected(3));
        EXPECT_FALSE(frame->isIndexConnected(4));

        // Connecting the spare adds another; freeing the first connected one leaves the group's first,
        // its connected output and one spare.
        b.pin.addSource(frame->getOutputSource(4));
        frame->rebuildOutputs();
        EXPECT_EQ(frame->countOutputsWithIndex(3), 3);
        a.pin.removeSource(frame->getOutputSource(3));
        frame->rebuildOutputs();
        EXPECT_EQ(frame->countOutputsWithIndex(3), 3);
        // Position 4 is still the second target's output, because the rebuild before kept the
        // freed output in front of it. With no cable left, the group shrinks to a single output.
        b.pin.removeSource(frame->getOutputSource(4));
        frame->rebuildOutputs();
        EXPECT_EQ(frame->countOutputsWithIndex(3), 1);
        disconnectAll(*frame);
    }
}

TEST_F(ModulationComponentTest, RestoredIndicesBeyondTheTablesAreDropped)
{
    juce::XmlElement element("mod_0");
    element.setAttribute("type", "midiin");
    auto* outs = element.createNewChildElement("outputs");
    for (int index : {2, 9, 40, 8, -1})
        outs->createNewChildElement("out")->setAttribute("macroIndex", index);
    // Turns the fifth entry into one with no index at all. The list then holds two usable indices,
    // 2 and 8, two beyond the nine sources, 9 and 40, and one missing.
    if (auto* last = outs->getChildElement(4))
        last->removeAttribute("macroIndex");

    // Starts as type 10, so the restore also has to switch the type before the indices make sense.
    auto frame = std::make_unique<ModulationComponent>(row(), 10);
    frame->restoreFromXml(element);
    // The type's rebuild fills the missing sources; nothing beyond 8 is left.
    EXPECT_EQ(indices(*frame), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// --- cache and state -----------------------------------------------------------------------------------

TEST_F(ModulationComponentTest, CacheSlotZeroGivesTheCablesBackAfterAnotherType)
{
    Target a("frameTestCacheA"), b("frameTestCacheB");
    auto frame = makeFrame(10);
    a.pin.addSource(frame->getOutputSource(0));
    frame->rebuildOutputs();
    b.pin.addSource(frame->getOutputSource(1));
    frame->rebuildOutputs();
    ASSERT_EQ(frame->getNumOutputComponents(), 3);

    frame->getController()->switchModulatorType(21);
    EXPECT_EQ(a.pin.getNumSources(), 0);
    EXPECT_EQ(b.pin.getNumSources(), 0);
    // Switching away takes the cables off the targets and stores them in the cached state, one
    // child per cable.
    EXPECT_EQ(frame->getCachedState(0).getChildByName("connections")->getNumChildElements(), 2);

    frame->getController()->switchModulatorType(10);
    frame->rebuildOutputs();
    ASSERT_EQ(frame->getNumOutputComponents(), 3);
    ASSERT_EQ(a.pin.getNumSources(), 1);
    ASSERT_EQ(b.pin.getNumSources(), 1);
    // Compared with the frame's present outputs, so each cable must return to its own position and
    // not just to some output.
    EXPECT_EQ(a.pin.getSources()[0], frame->getOutputSource(0));
    EXPECT_EQ(b.pin.getSources()[0], frame->getOutputSource(1));
    EXPECT_EQ(frame->getCachedState(5).getTagName(), "blank");
    disconnectAll(*frame);
}

TEST_F(ModulationComponentTest, StateRoundTrip)
{
    auto frame = makeFrame(23);
    frame->setIndex(4);
    frame->setMinimised(true);
    frame->getOutput(2)->getDepthParameter().setValue(0.25f);

    juce::XmlElement element("mod_4");
    frame->writeToXml(element);
    // Only these four are checked by position, so their writing order matters; the type is looked
    // up by name.
    const juce::StringArray expected{"index", "bipolar", "tempoSync", "minimized"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(element.getAttributeName(i), expected[i]);
    EXPECT_EQ(element.getStringAttribute("index"), "4");
    EXPECT_EQ(element.getStringAttribute("bipolar"), "1");
    EXPECT_EQ(element.getStringAttribute("tempoSync"), "0");
    EXPECT_EQ(element.getStringAttribute("minimized"), "1");
    EXPECT_EQ(element.getStringAttribute("type"), "midiin");
    ASSERT_NE(element.getChildByName("outputs"), nullptr);
    // Nine outputs are numbered from 0, so out_8 is the last.
    EXPECT_NE(element.getChildByName("outputs")->getChildByName("out_8"), nullptr);

    auto copy = std::make_unique<ModulationComponent>(row(), 10);
    copy->restoreFromXml(element);
    EXPECT_EQ(copy->getModulator()->getId(), "midiin");
    EXPECT_TRUE(copy->isMinimised());
    EXPECT_EQ(indices(*copy), indices(*frame));

    // The copy is minimised at this point, so the restore must clear the flag as well as set it.
    element.setAttribute("minimized", " no");
    copy->restoreFromXml(element);
    EXPECT_FALSE(copy->isMinimised());
}

// --- menu ----------------------------------------------------------------------------------------------

TEST_F(ModulationComponentTest, FrameMenuItemsByType)
{
    auto sine = makeFrame(10);
    EXPECT_EQ(itemTexts(sine->buildMenu()),
              (juce::StringArray{"Duplicate Modulator", "Remove Modulator", "Lock Modulator",
                                 "Unlock Modulator", "Randomize Modulator", "Reset Modulator"}));
    for (int type : {21, 22, 23})
        EXPECT_EQ(itemTexts(makeFrame(type)->buildMenu()),
                  (juce::StringArray{"Randomize Modulator", "Reset Modulator"}));
    // No menu item has these ids; 0 is what JUCE reports when a menu is dismissed. The calls only
    // have to return.
    for (int result : {0, -1, 7, 1000})
        sine->handleMenuResult(result);
    sine->handleMenuResult(ModulationComponent::lockId);
    EXPECT_TRUE(sine->getModulator()->amplitudeSlider->getParameter()->isLocked());
    sine->handleMenuResult(ModulationComponent::unlockId);
    EXPECT_FALSE(sine->getModulator()->amplitudeSlider->getParameter()->isLocked());
}

// --- layout and drawing --------------------------------------------------------------------------------

TEST_F(ModulationComponentTest, LayoutPlacesOutputsRightOfThePanel)
{
    auto frame = makeFrame(10);
    frame->layoutOutputs();
    // Read after the layout, since the outputs are placed from the panel's right edge.
    const int panelWidth = frame->getModulator()->getWidth();
    auto* output = frame->getOutput(0);
    EXPECT_EQ(output->getPosition(), juce::Point<int>(panelWidth + 3, 30));
    EXPECT_EQ(frame->getWidth(), panelWidth + 3 + output->getWidth() + 3);
    EXPECT_EQ(frame->getHeight(), ModulationComponent::startHeight);
    EXPECT_EQ(frame->getController()->getParentComponent(), frame.get());
    EXPECT_EQ(output->getParentComponent(), frame.get());
}

TEST_F(ModulationComponentTest, PaintsBackgroundAndDividerInBothSkins)
{
    for (auto skin : {probes::Skin::dark, probes::Skin::light})
    {
        SCOPED_TRACE(probes::skinName(skin));
        processor->colourScheme.setDarkMode(skin == probes::Skin::dark);
        row().setColourScheme(&processor->colourScheme);
        auto frame = makeFrame(10);
        frame->setColour(juce::Colours::orange);
        frame->applyColours();
        frame->layoutOutputs();
        // Cleared to transparent, so an area the frame leaves alone can be told from one it
        // paints.
        juce::Image image(juce::Image::ARGB, frame->getWidth(), frame->getHeight(), true);
        {
            // The inner scope ends the Graphics object before pixels are read. Calling paint
            // directly draws the frame without its children, which would otherwise cover the
            // probed areas.
            juce::Graphics g(image);
            frame->paint(g);
        }
        const auto& scheme = processor->colourScheme;
        const int w = frame->getWidth(), h = frame->getHeight();
        EXPECT_GT(probes::share(image, {10, 40, 20, 20}, scheme.backgroundColour()), 0.9f);
        // A strip 10 pixels high, ending 2 pixels above the bottom edge, in the footer that the
        // frame leaves unpainted.
        EXPECT_TRUE(probes::isEmpty(image, {10, h - 12, w - 20, 10}));
        EXPECT_GT(probes::count(image, {10, ModulationComponent::dividerY, w - 20, 1}, scheme.lineColour()),
                  w / 2);
        writeGalleryImage(juce::String("frame_sine_") + probes::skinName(skin), probes::render(*frame));

        frame->getController()->getModulator()->setDisabled(true);
        // The colour is set again after disabling, because the grey is chosen in place of orange
        // when a colour is applied to a disabled modulator.
        frame->setColour(juce::Colours::orange);
        EXPECT_EQ(frame->findColour(juce::Slider::rotarySliderFillColourId), juce::Colour(0xff555555));
    }
}
