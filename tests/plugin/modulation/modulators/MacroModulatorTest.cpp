// Macro: its outputs are the host macro parameters' plain values, it is mono without a switch, its knobs
// show by the connection table, their titles save, knob drags are host gestures, and outputs naming a
// value index of 32 or more are dropped on restore.
#include "ModulatorTypeFixture.h"

#include "editor/QMPluginEditor.h"
#include "editor/QMPluginEditorWindow.h"

#include "modulation/ModulationSlider.h"
#include "modulation/modulators/MacroModulator.h"
#include "processor/parameters/QMParameter.h"

namespace
{
// Shared base for the Macro tests below. The row and processor come from the fixture, and macro()
// gives a test a freshly built Macro to start from.
class Macro : public ModulatorTypeFixture
{
protected:
    // Resets the row and runs beginBlock before looking in frame 0, so a test does not start from
    // cables or outputs left by the one before. The reference belongs to the row, so tests that
    // reset or restore the row afterwards fetch the modulator again instead of reusing it.
    MacroModulator& macro()
    {
        row().resetModulators();
        row().beginBlock();
        auto* m = dynamic_cast<MacroModulator*>(row().getFrame(0)->getModulator());
        EXPECT_NE(m, nullptr);
        return *m;
    }

    // Counts gesture starts and ends apart, so a drag that opens a gesture without closing it
    // shows as unequal numbers. Value changes are ignored.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged(int, float) override {}
        // The conditional yields the member itself, not a copy, so the one increment lands in
        // begun or ended.
        void parameterGestureChanged(int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    };
};

// Builds a connection table from zero-based value indices, so index 3 stands for knob 4. Indices
// are not checked and must stay below numMacros; an empty list gives a table without connections.
std::array<bool, MacroModulator::numMacros> connectedAt(std::initializer_list<int> indices)
{
    // The braces set every entry to false; without them the unlisted entries would be
    // indeterminate.
    std::array<bool, MacroModulator::numMacros> c{};
    for (int i : indices)
        c[(size_t)i] = true;
    return c;
}
} // namespace

TEST_F(Macro, OutputsAreThePlainMacroValues)
{
    auto& m = macro();
    EXPECT_EQ(m.getNumOutputs(), 32);
    EXPECT_EQ(m.getMonoPolyButton(), nullptr);
    EXPECT_TRUE(m.isMono());
    EXPECT_EQ(m.getOutputName(0), "1");
    EXPECT_EQ(m.getOutputName(31), "32");
    // First, an inner and last index, so an off-by-one at either end of the table shows.
    for (int i : {0, 7, 31})
    {
        // Gives 0.1, 0.24 and 0.72 for indices 0, 7 and 31: different values inside 0..1, so an
        // output reading another macro's parameter cannot match by chance.
        m.getKnob(i).getParameter()->setValue(0.1f + 0.02f * (float)i);
        m.getNextValue(input);
        EXPECT_NEAR(m.getOutputValue(i), 0.1f + 0.02f * (float)i, 1.0e-6f) << i;
        // Compares addresses: the knob edits the host's parameter object itself, with macro i at
        // processor index i.
        EXPECT_EQ(m.getKnob(i).getParameter(), processor->parameters[(size_t)i]);
    }
}

TEST_F(Macro, ShownKnobsFollowTheConnectedValueIndices)
{
    struct Case
    {
        const char* what;
        std::array<bool, 32> connected;
        std::vector<int> shown;
    };
    // Knobs 0 to 3 show without any cable, and a connected index shows itself and the next one.
    // Index 6 therefore adds 6 and 7 but leaves 4 and 5 hidden, index 3 adds just 4, and index 31
    // has no next knob to add.
    const Case cases[] = {{"none", connectedAt({}), {0, 1, 2, 3}},
                          {"knob 4", connectedAt({3}), {0, 1, 2, 3, 4}},
                          {"knob 7", connectedAt({6}), {0, 1, 2, 3, 6, 7}},
                          {"last", connectedAt({31}), {0, 1, 2, 3, 31}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto shown = MacroModulator::shownKnobs(c.connected);
        // Turned into a list of indices so that a mismatch prints which knobs differ.
        std::vector<int> list;
        for (int i = 0; i < 32; ++i)
            if (shown[(size_t)i])
                list.push_back(i);
        EXPECT_EQ(list, c.shown);
    }
}

TEST_F(Macro, ConnectingAnOutputOfKnobFourShowsKnobFive)
{
    auto& m = macro();
    m.setMinimised(false, true);
    EXPECT_TRUE(m.getKnob(3).isVisible());
    EXPECT_FALSE(m.getKnob(4).isVisible());
    // Without a connection the minimised panel keeps knob 0 and hides knob 1.
    m.setMinimised(true, false);
    EXPECT_TRUE(m.getKnob(0).isVisible());
    EXPECT_FALSE(m.getKnob(1).isVisible());

    auto* target = parameterPin();
    ASSERT_NE(target, nullptr);
    // An output's position in the frame is not its value index, since a knob can have more than
    // one output. It is looked up by getMacroIndex, and -1 makes the assertion below stop the test
    // if there is none.
    int position = -1;
    for (int i = 0; i < row().getFrame(0)->getNumOutputComponents(); ++i)
        if (row().getFrame(0)->getOutput(i)->getMacroIndex() == 3)
            position = i;
    ASSERT_GE(position, 0);
    row().connectPins(row().getFrame(0)->getOutputSource(position), target);
    // The outputs are rebuilt after the cable is made and before the panel is expanded again, so
    // the visibility checks see the new connection.
    row().getFrame(0)->rebuildOutputs();
    m.setMinimised(false, true);
    EXPECT_TRUE(m.getKnob(4).isVisible());
    EXPECT_FALSE(m.getKnob(5).isVisible());
    // Minimised with a cable on index 3, the panel shows that knob, while its unconnected
    // neighbour 2 stays hidden.
    m.setMinimised(true, true);
    EXPECT_TRUE(m.getKnob(3).isVisible());
    EXPECT_FALSE(m.getKnob(2).isVisible());
    EXPECT_EQ(m.getKnob(3).shortLabel.getText(), "M");
}

TEST_F(Macro, TitlesRoundTripAndEmptyOnesKeepTheCurrent)
{
    auto& m = macro();
    m.setTitle(2, "Cutoff");
    juce::XmlElement saved("mod");
    m.writeToXml(saved);
    const auto* titles = saved.getChildByName("macroTitles");
    ASSERT_NE(titles, nullptr);
    // The attribute names count from 0 while the default titles count from 1, so macro31 holds
    // "Macro 32".
    EXPECT_EQ(titles->getStringAttribute("macro2"), "Cutoff");
    EXPECT_EQ(titles->getStringAttribute("macro31"), "Macro 32");

    // Moves the live title away from the saved one; otherwise the read below would pass even if it
    // restored nothing.
    m.setTitle(2, "Other");
    juce::XmlElement element(saved);
    // An empty title must leave the current one, here still the default "Macro 6", and macro40
    // names no existing knob, so reading it must change nothing.
    element.getChildByName("macroTitles")->setAttribute("macro5", "");
    element.getChildByName("macroTitles")->setAttribute("macro40", "Nowhere");
    m.readFromXml(element);
    EXPECT_EQ(m.getTitle(2), "Cutoff");
    EXPECT_EQ(m.getTitle(5), "Macro 6");
    EXPECT_EQ(m.getKnob(2).knob->getTooltip(), "Cutoff");
}

TEST_F(Macro, KnobDragsAreHostGestures)
{
    auto& m = macro();
    GestureCounter counter;
    auto* p = m.getKnob(4).getParameter();
    p->addListener(&counter);
    // The drag callbacks are called directly with the knob's slider, which is how the modulator
    // finds the parameter to open and close the gesture on.
    m.sliderDragStarted(m.getKnob(4).knob.get());
    m.sliderDragEnded(m.getKnob(4).knob.get());
    // A slider that belongs to no knob must not begin a gesture. It is sent while the counter
    // still listens, so begun would become 2 if it did.
    m.sliderDragStarted(nullptr);
    // The counter is a local and the parameter outlives it, so it has to be removed before the
    // test returns.
    p->removeListener(&counter);
    EXPECT_EQ(counter.begun, 1);
    EXPECT_EQ(counter.ended, 1);
}

// A host restores a state and moves a macro before the message thread rebuilds the row: the rebuilt knob
// shows the host's newer value and neither the rebuild nor the new knob's first notification puts the
// state's older value back (the host would read another value than it set).
TEST_F(Macro, ARowRebuiltAfterAHostChangeKeepsTheHostsMacroValue)
{
    // Called for the fresh row alone; the returned Macro is not kept because the restore below
    // replaces it.
    macro();
    // The fresh Macro's own drive to 0 is delivered first.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    auto* first = processor->parameters[0];
    first->setValue(0.2f);
    juce::MemoryBlock state;
    processor->getStateInformation(state);

    processor->setStateInformation(state.getData(), (int)state.getSize());
    // The parameter has the saved 0.2 as soon as setStateInformation returns, while the row is
    // still waiting for its rebuild.
    ASSERT_FLOAT_EQ(first->getValue(), 0.2f);
    first->setValue(0.7f); // the host, before the deferred rebuild runs
    // Lets the deferred rebuild and the new knob's notifications run. If either wrote the saved
    // value back, the checks below would read 0.2 instead of 0.7.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);

    auto* m = dynamic_cast<MacroModulator*>(row().getFrame(0)->getModulator());
    ASSERT_NE(m, nullptr) << "the rebuilt row has its Macro first";
    EXPECT_FLOAT_EQ(first->getValue(), 0.7f);
    EXPECT_FLOAT_EQ((float)m->getKnob(0).knob->getValue(), 0.7f);
}

TEST_F(Macro, OutputsNamingIndexThirtyTwoOrMoreAreDropped)
{
    macro();
    juce::XmlElement element("mod_0");
    row().getFrame(0)->writeToXml(element);
    auto* outputs = element.getChildByName("outputs");
    // Appends index 31, the last valid one, then 32, the first beyond the table, and 1000. The
    // child count is taken before each child is added, so the names carry on the existing
    // numbering.
    for (int index : {31, 32, 1000})
        outputs->createNewChildElement("out_" + juce::String(outputs->getNumChildElements()))
            ->setAttribute("macroIndex", index);
    row().getFrame(0)->restoreFromXml(element);
    for (auto* output : row().getFrame(0)->getOutputs())
        EXPECT_LT(output->getMacroIndex(), 32);
    auto* restored = row().getFrame(0)->getModulator();
    restored->getNextValue(input);
    // Asking for an index just past the table gives 0 instead of reading beyond the outputs.
    EXPECT_EQ(restored->getOutputValue(32), 0.0f);
}

namespace
{
// The expanded Macro's knobs and outputs, in the frame's coordinates: every output of a shown knob stands
// right of it, before the next shown knob, and nothing overlaps.
void expectOutputsBesideTheirKnobs(ModulationComponent& frame, MacroModulator& m)
{
    // Knob bounds are relative to the modulator and output bounds to the frame, so the knobs are
    // converted before the two are compared.
    std::vector<juce::Rectangle<int>> knobs;
    for (int i = 0; i < MacroModulator::numMacros; ++i)
        if (m.getKnob(i).isVisible())
            knobs.push_back(frame.getLocalArea(&m, m.getKnob(i).getBounds()));
    int visibleOutputs = 0;
    for (auto* output : frame.getOutputs())
    {
        const int i = output->getMacroIndex();
        // In a helper this assertion leaves the helper, not the calling test, which goes on after
        // the recorded failure.
        ASSERT_GE(i, 0);
        EXPECT_EQ(output->isVisible(), m.getKnob(i).isVisible()) << i;
        if (!output->isVisible())
            continue;
        ++visibleOutputs;
        const auto own = frame.getLocalArea(&m, m.getKnob(i).getBounds());
        EXPECT_GE(output->getX(), own.getRight()) << i;
        // Covers the output's own knob and the others; together with the check above, this catches
        // an output pushed onto the next shown knob.
        for (const auto& knob : knobs)
            EXPECT_FALSE(output->getBounds().intersects(knob)) << "output of knob " << i + 1;
        for (auto* other : frame.getOutputs())
        {
            if (other != output && other->isVisible())
            {
                EXPECT_FALSE(output->getBounds().intersects(other->getBounds())) << i;
            }
        }
    }
    // Without this the loop would pass when every output is hidden.
    EXPECT_GT(visibleOutputs, 0);
    EXPECT_LE(knobs.back().getRight(), m.getWidth());
}

// Indices come out in ascending order, so the result can be compared directly with a literal list.
std::vector<int> visibleKnobs(MacroModulator& m)
{
    std::vector<int> list;
    for (int i = 0; i < MacroModulator::numMacros; ++i)
        if (m.getKnob(i).isVisible())
            list.push_back(i);
    return list;
}

// Returns the first output with this value index, or -1 when there is none; callers assert on the
// result before asking for its source pin.
int outputPosition(ModulationComponent& frame, int macroIndex)
{
    for (int i = 0; i < frame.getNumOutputComponents(); ++i)
        if (frame.getOutput(i)->getMacroIndex() == macroIndex)
            return i;
    return -1;
}
} // namespace

// Expanded in the row, as a double-click leaves it: the outputs take room beside their knobs, also when a
// connection adds a spare output to a group or shows the next knob.
TEST_F(Macro, ExpandedOutputsStandBesideTheirKnobs)
{
    auto& m = macro();
    auto& frame = *row().getFrame(0);
    frame.setMinimised(false);
    row().updateLayout(true);
    SCOPED_TRACE("no connection");
    expectOutputsBesideTheirKnobs(frame, m);
    EXPECT_EQ(visibleKnobs(m), (std::vector<int>{0, 1, 2, 3}));

    // Index 0 tests a group growing by a spare output, index 3 a cable that brings up the next
    // knob.
    for (const int macroIndex : {0, 3})
    {
        SCOPED_TRACE(macroIndex);
        // Looked up again on each pass, because the spare output added by the first cable can
        // shift later positions.
        const int position = outputPosition(frame, macroIndex);
        ASSERT_GE(position, 0);
        row().connectPins(frame.getOutputSource(position), parameterPin());
        row().updateLayout(true);
        expectOutputsBesideTheirKnobs(frame, m);
    }
    EXPECT_EQ(visibleKnobs(m), (std::vector<int>{0, 1, 2, 3, 4}));
    int ofKnobOne = 0;
    for (auto* output : frame.getOutputs())
        ofKnobOne += output->getMacroIndex() == 0 ? 1 : 0;
    EXPECT_EQ(ofKnobOne, 2) << "the connected output and a spare";
}

// A state whose expanded Macro has a cable on knob 7 comes back with knobs 1 to 4, 7 and 8 and their
// outputs beside them.
TEST_F(Macro, ARestoredExpandedMacroLaysOutItsOutputs)
{
    macro();
    auto& frame = *row().getFrame(0);
    const int position = outputPosition(frame, 6);
    ASSERT_GE(position, 0);
    row().connectPins(frame.getOutputSource(position), parameterPin());
    frame.setMinimised(false);
    row().updateLayout(true);
    juce::XmlElement state("ZARNSETTINGS");
    row().writeToXml(state);

    // Empties the row first, so the knobs and outputs checked below can come only from the saved
    // element.
    row().resetModulators();
    row().beginBlock();
    row().freeze = true;
    row().restoreFromXml(state);
    row().freeze = false;
    row().updateLayout(true);
    row().beginBlock();
    // Fetched anew after the reset and restore; the frame reference above belongs to the earlier
    // row.
    auto& restored = *row().getFrame(0);
    auto* m = dynamic_cast<MacroModulator*>(restored.getModulator());
    ASSERT_NE(m, nullptr);
    ASSERT_FALSE(restored.isMinimised());
    // The cable on index 6 shows 6 and 7 beside the first four, and 4 and 5 stay hidden.
    EXPECT_EQ(visibleKnobs(*m), (std::vector<int>{0, 1, 2, 3, 6, 7}));
    expectOutputsBesideTheirKnobs(restored, *m);
}

TEST_F(Macro, TheHostsHighlightOfAMacroReachesItsKnob)
{
    auto& m = macro();
    auto* panel = dynamic_cast<QMPluginEditor*>(processor->editorComponent.get());
    ASSERT_NE(panel, nullptr);
    QMPluginEditorWindow window(*processor, panel);
    struct Case
    {
        const char* name;
        int index;
        bool on;
        juce::uint32 colour;
    };
    // The cases run in order on the same macros and their effects add up: at the end index 2 is
    // off and index 31 is still on.
    const Case cases[] = {
        {"knob 3 on", 2, true, 0xffff0000},
        {"knob 3 recoloured", 2, true, 0xff00ff00},
        {"knob 32 on", 31, true, 0xff0000ff},
        {"knob 3 off", 2, false, 0xff00ff00},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The window stores the highlight in the host parameter at once; the knob takes it over in
        // refreshControls.
        window.setControlHighlight({c.index, c.on, juce::Colour(c.colour)});
        const auto stored = processor->parameters[(size_t)c.index]->getModulationHighlight();
        EXPECT_EQ(stored.index, c.index);
        EXPECT_EQ(stored.on, c.on);
        EXPECT_EQ(stored.colour, c.colour);
        // The knob follows at the row's next refresh.
        m.refreshControls();
        const auto& knob = *m.getKnob(c.index).knob;
        EXPECT_EQ(knob.highlighted, c.on);
        EXPECT_EQ(knob.highlightColour.getARGB(), c.colour);
    }
    EXPECT_TRUE(m.getKnob(31).knob->highlighted) << "each knob keeps its own";
    EXPECT_FALSE(m.getKnob(0).knob->highlighted);
    window.setControlHighlight({31, false, juce::Colour(0xff0000ff)});
    // Indices below 0 or past the parameter list must be ignored, not used to reach into the list.
    window.setControlHighlight({-4, true, juce::Colours::red});
    window.setControlHighlight({100000, true, juce::Colours::red});
    m.refreshControls();
    EXPECT_FALSE(m.getKnob(31).knob->highlighted);
}
