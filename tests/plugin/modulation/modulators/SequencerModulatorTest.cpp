// The Gate and Step Sequencers: G and T a tick after each move, the movement types through the row's
// request queue, latched and slewed step values, voices with their own windows, "sequencerSettings" read
// and written, and reset and randomise of the movement.
#include "gui/controls/QMComboBox.h"
#include "modulation/EffectUniBiButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/StepModulator.h"
#include "modulation/modulators/TriggerSeqModulator.h"
#include "processor/ZeziAudioProcessor.h"

#include "plugin/modulation/modulators/ModulatorRowFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Drives a gate sequencer and a step sequencer by hand, one tick at a time, and compares the
// playhead, the outputs and the stored settings with worked values. A test adds a modulator to the
// row, gives it a window and a clock rate through setUp, and usually stops the clock so that the
// playhead moves on command. Moves come from a pin level read by the next getNextValue, from
// direct retrigger and reset calls, or from a movement change that waits in the row's queue until
// drainRequests ticks the row. The state tests edit the saved XML element and read it back.
class Sequencers : public ModulatorRowFixture
{
protected:
    // Free-running at `hz` (0 stops the clock), full amplitude, unipolar, window start..start+length.
    static void setUp(SequencerModulator& m, float hz, int start = 1, int length = 16)
    {
        // Tempo sync has to go off first, since the frequency slider otherwise picks a tempo
        // division instead of a rate in Hz.
        m.setTempoSync(false);
        // The free rate is 20 Hz times the cube of the slider's value, so the cube root undoes it:
        // 2.5 Hz gives 0.5, 20 Hz gives 1 and 0 Hz gives 0.
        m.getFrequencySlider().getParameter()->setValue(std::cbrt(hz / 20.0f));
        m.amplitudeSlider->getParameter()->setValue(1.0f);
        m.getUniBiButton().getParameter()->setValue(0.0f);
        auto* s = m.getStartSlider().getParameter();
        auto* l = m.getLengthSlider().getParameter();
        // START and LENGTH are given in their own units and setValue takes 0 to 1, hence the
        // conversion. START counts from 1 while the playhead counts from 0: start 5 with length 2
        // plays steps 4 and 5.
        s->setValue(s->convertTo0to1((float)start));
        l->setValue(l->convertTo0to1((float)length));
        m.refreshParameters();
        // Voices have a refresh of their own, so a test can go straight on to tick any voice with
        // the same window.
        for (int v = 0; v < Modulator::numVoices; ++v)
            m.refreshParametersForVoice(v);
    }

    // Lets the row's request queue reach the audio side.
    void drainRequests()
    {
        // The mono increments tested here stand for 8 host samples per tick, so eight calls span
        // one whole mono tick of the row.
        for (int i = 0; i < 8; ++i)
            row().tickModulation(input);
    }

    // Sets a level and nothing more: the move happens in the next getNextValue that sees the pin
    // go high. A second move needs the pin low for a tick in between, which is why callers lower
    // it and tick again.
    static void pulse(Trigger& t, bool high) { t.getPin().setValue(high ? 1.0f : 0.0f); }
};
} // namespace

TEST_F(Sequencers, BothBuildWithTheirControlsPinsAndDefaults)
{
    auto& gate = add<TriggerSeqModulator>();
    auto& step = add<StepModulator>();
    // The casts give the list one element type, so that both sequencers go through the same checks
    // on their shared base.
    for (SequencerModulator* m : {(SequencerModulator*)&gate, (SequencerModulator*)&step})
    {
        juce::StringArray names;
        for (auto* s : m->getSliders())
            names.add(s->getParameter()->xmlKey);
        // Position is set by START and LENGTH here, so the PHASE slider that the Sine LFO has must
        // not appear.
        EXPECT_FALSE(names.contains("PHASE"));
        EXPECT_TRUE(names.contains("LENGTH") && names.contains("START"));
        EXPECT_EQ(m->getTrigger().getPin().getParameterXmlName(), "IncrementTrigger");
        EXPECT_EQ(m->getResetTrigger().getPin().getParameterXmlName(), "ResetTrigger");
        // Ids count from 1 and item indexes from 0: id 1 is selected at first, and the text at
        // index 4 belongs to the fifth entry.
        EXPECT_EQ(m->getMovementSelector().getSelectedId(), 1);
        EXPECT_EQ(m->getMovementSelector().getNumItems(), 5);
        EXPECT_EQ(m->getMovementSelector().getItemText(4), "Random");
        // The default window is the whole row of 16 steps, beginning at the first.
        EXPECT_EQ(m->getStartSlider().getParameter()->getModulatedValue(), 1.0f);
        EXPECT_EQ(m->getLengthSlider().getParameter()->getModulatedValue(), 16.0f);
        auto* frequency = m->getFrequencySlider().getParameter();
        EXPECT_FLOAT_EQ(frequency->getDefaultValue(), 0.7f);
        EXPECT_FLOAT_EQ(frequency->getValue(), 0.7f);
        // Tempo-synced 0.7 truncates to division 13, a quarter note: 2 Hz at 120 BPM, x 8 per mono tick.
        EXPECT_TRUE(m->isTempoSynced());
        EXPECT_EQ(m->updatePhaseIncrement(), 1431656u);
    }
    EXPECT_EQ(gate.getId(), "gateSeq");
    // The gate sequencer's two outputs are G at index 0 and T at index 1. The step sequencer has
    // none of these and is read through getNextValue alone.
    EXPECT_EQ(gate.getNumOutputs(), 2);
    EXPECT_EQ(gate.getGrid().getParentComponent(), &gate);
    EXPECT_EQ(gate.getWidth(), gate.getGrid().getRight() + 3);
    EXPECT_EQ(step.getId(), "step");
    EXPECT_EQ(step.getNumOutputs(), 0);
    EXPECT_EQ(step.getBars().getX(), step.getSlewSlider().getRight());
    EXPECT_EQ(step.getWidth(), step.getBars().getRight() + 3);
}

TEST_F(Sequencers, GateAndTriggerShowThePreviousTicksState)
{
    auto& seq = add<TriggerSeqModulator>();
    // Step 1 is the one off step in the window of four, so the trace meets on to off, off to on,
    // and on to on.
    for (int i : {0, 2, 3})
        seq.getGrid().getGates()[(size_t)i].store(true);
    setUp(seq, 0.0f, 1, 4);
    seq.resetPhase();

    struct Tick
    {
        bool trig, reset;
        float g, t, value;
        int step;
    };
    // The value returned by getNextValue follows a move at once, while G and T still show the
    // state before it. In the second row the playhead lands on off step 1: the value is 0 already,
    // G is still 1, and G drops one row later.
    const Tick trace[] = {
        {false, false, 1, 1, 1, 0}, // the restart landed on an on step: T fires on the next tick
        {true, false, 1, 0, 0, 1},  // TRIG moves to step 1 (off); G shows it one tick later
        {false, false, 0, 0, 0, 1}, //
        {true, false, 0, 0, 1, 2},  // onto step 2 (on)
        {false, false, 1, 1, 1, 2}, //
        {true, false, 1, 0, 1, 3},  // onto step 3 (on): T again although G stays high
        {false, false, 1, 1, 1, 3}, //
        {false, true, 1, 1, 1, 0},  // RES. onto step 0 (on) shows in the same tick
        {false, false, 1, 0, 1, 0}, //
    };
    for (size_t i = 0; i < std::size(trace); ++i)
    {
        const auto& t = trace[i];
        SCOPED_TRACE(i);
        // Both levels must be in place before getNextValue, which reads the pins and moves the
        // playhead. The outputs are compared after it, so they belong to the same tick.
        pulse(seq.getTrigger(), t.trig);
        pulse(seq.getResetTrigger(), t.reset);
        EXPECT_FLOAT_EQ(seq.getNextValue(input), t.value);
        EXPECT_FLOAT_EQ(seq.getOutputValue(0), t.g);
        EXPECT_FLOAT_EQ(seq.getOutputValue(1), t.t);
        EXPECT_EQ(seq.getGrid().getCurrentStep(), t.step);
        EXPECT_TRUE(seq.getGrid().getCell(t.step).currentStepHighlight.load());
    }
}

TEST_F(Sequencers, ClockStepsAndBipolarGate)
{
    auto& seq = add<TriggerSeqModulator>();
    for (auto& g : seq.getGrid().getGates())
        g.store(true);
    seq.amplitudeSlider->getParameter()->setValue(0.75f); // AMP 0.5
    setUp(seq, 20.0f);
    // setUp leaves the amplitude slider at 1, so 0.75 has to be set again after it.
    seq.amplitudeSlider->getParameter()->setValue(0.75f);
    seq.resetPhase();
    int pulses = 0;
    // A mono tick is 8 samples of 48000 a second, so 20 Hz is 48000 / 8 / 20 = 300 ticks per step.
    // Stopping one tick short of 900 leaves two clock steps done and the playhead on step 2.
    for (int i = 0; i < 3 * 300 - 1; ++i)
    {
        seq.getNextValue(input);
        // With every gate on, G holds 1 x 0.5 through the clock steps without a dip. T is what
        // marks the steps.
        ASSERT_FLOAT_EQ(seq.getOutputValue(0), 0.5f);
        pulses += seq.getOutputValue(1) > 0.0f ? 1 : 0;
    }
    EXPECT_EQ(pulses, 3) << "the restart and one per clock step";
    EXPECT_EQ(seq.getGrid().getCurrentStep(), 2);

    for (auto& g : seq.getGrid().getGates())
        g.store(false);
    seq.getUniBiButton().getParameter()->setValue(1.0f);
    seq.resetPhase();
    // 400 ticks take in one clock step at tick 300, so T is also shown to stay at 0 when the
    // playhead moves onto an off step.
    for (int i = 0; i < 400; ++i)
    {
        seq.getNextValue(input);
        // An off gate in bipolar mode sits half a unit below 0 before AMP scales it: (0 - 0.5) x
        // 0.5 = -0.25.
        ASSERT_FLOAT_EQ(seq.getOutputValue(0), -0.25f);
        ASSERT_FLOAT_EQ(seq.getOutputValue(1), 0.0f);
    }
}

TEST_F(Sequencers, MovementChangesReachThePlayheadsThroughTheQueue)
{
    auto& seq = add<TriggerSeqModulator>();
    setUp(seq, 0.0f, 1, 4);
    // The synchronous notification makes the grid's type change within this call, so it can be
    // checked before the queue has run. The playheads follow after drainRequests.
    seq.getMovementSelector().setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(seq.getGrid().getMovementType(), 4);
    drainRequests();
    std::vector<int> steps{seq.getGrid().getCurrentStep()};
    for (int i = 0; i < 8; ++i)
    {
        pulse(seq.getTrigger(), true);
        seq.getNextValue(input);
        // The pin goes low for a tick so that the next high counts as a new rise. With the clock
        // stopped, this second tick does not move the playhead.
        pulse(seq.getTrigger(), false);
        seq.getNextValue(input);
        steps.push_back(seq.getGrid().getCurrentStep());
    }
    // The start and eight moves over a window of four: type 4 runs up and back and plays both end
    // steps twice, hence 3, 3 and 0, 0.
    EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0, 0}));
}

TEST_F(Sequencers, VoicesKeepTheirOwnPlayheadsAndRows)
{
    auto& seq = add<TriggerSeqModulator>();
    seq.getGrid().getGates()[4].store(true);
    setUp(seq, 0.0f, 5, 2); // steps 4 and 5
    seq.resetPhaseForVoice(3);
    seq.getNextValueForVoice(input, 3);
    // Index 0 is the voice's G and index 1 its T. The restart landed on step 4, which is on, so
    // both are 1 after the first tick.
    EXPECT_FLOAT_EQ(seq.getGridValue(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(seq.getGridValue(1, 3), 1.0f);
    seq.retriggerVoice(&seq.getTrigger(), 3);
    // A direct retrigger moves the playhead during the call, with no tick in between. G follows at
    // the voice's next tick.
    EXPECT_EQ(seq.getGrid().getVoiceStep(3), 5);
    seq.getNextValueForVoice(input, 3);
    EXPECT_FLOAT_EQ(seq.getGridValue(0, 3), 0.0f);
    seq.retriggerVoice(&seq.getTrigger(), 3);
    EXPECT_EQ(seq.getGrid().getVoiceStep(3), 4) << "back to the voice's own start";
    seq.getNextValueForVoice(input, 3);
    EXPECT_FLOAT_EQ(seq.getGridValue(0, 3), 1.0f);
    // Neither the mono playhead nor voice 4 was restarted after the window moved to step 4, so
    // both still stand on step 0.
    EXPECT_EQ(seq.getGrid().getCurrentStep(), 0) << "the mono playhead stays";
    EXPECT_EQ(seq.getGrid().getVoiceStep(4), 0);
}

TEST_F(Sequencers, StepValuesAreLatchedAndSlewed)
{
    auto& seq = add<StepModulator>();
    auto& values = seq.getBars().getValues();
    // Bar i holds 0.05 x i, so the output tells which step was latched: 0.05 is step 1 and 0.1 is
    // step 2.
    for (int i = 0; i < 16; ++i)
        values[(size_t)i].store(0.05f * (float)i);
    setUp(seq, 0.0f);
    seq.resetPhase();
    EXPECT_FLOAT_EQ(seq.getNextValue(input), 0.0f);
    // SLEW 0: a TRIG reaches the output in the same tick.
    pulse(seq.getTrigger(), true);
    // The bar's value is picked up on the move onto step 1 and held. That is why the 0.9 written
    // to this bar below does not show until the playhead comes back to it.
    EXPECT_FLOAT_EQ(seq.getNextValue(input), 0.05f);
    pulse(seq.getTrigger(), false);
    // Editing the current bar waits for the next step.
    values[1].store(0.9f);
    EXPECT_FLOAT_EQ(seq.getNextValue(input), 0.05f);
    pulse(seq.getTrigger(), true);
    EXPECT_FLOAT_EQ(seq.getNextValue(input), 0.1f);
    pulse(seq.getTrigger(), false);

    // With slew a reset still jumps to the start value.
    seq.getSlewSlider().getParameter()->setValue(0.01f);
    seq.refreshParameters();
    seq.resetPhase();
    // The last output was 0.1 and bar 0 holds 0, so an exact 0 here means that the reset skipped
    // the slew.
    EXPECT_FLOAT_EQ(seq.getNextValue(input), 0.0f);
    pulse(seq.getTrigger(), true);
    // This move goes onto step 1, which now holds 0.9. One tick of slew must leave the output
    // strictly between the old value 0 and the new one.
    const float first = seq.getNextValue(input);
    pulse(seq.getTrigger(), false);
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.9f);
    // 0.01 s of slew: within 1 % after 0.01 x 48000 ticks.
    for (int i = 0; i < 479; ++i)
        seq.getNextValue(input);
    // The tolerance of 0.009 is 1 % of the target 0.9.
    EXPECT_NEAR(seq.getNextValue(input), 0.9f, 0.009f);
    seq.getSlewSlider().getParameter()->setValue(0.0f);
}

TEST_F(Sequencers, BipolarStepOutputIsHalfBelow)
{
    auto& seq = add<StepModulator>();
    seq.getBars().getValues()[0].store(0.2f);
    setUp(seq, 0.0f);
    // setUp selects unipolar, so the bipolar switch has to come after it, and refreshParameters
    // then passes it on to the bars.
    seq.getUniBiButton().getParameter()->setValue(1.0f);
    seq.refreshParameters();
    EXPECT_TRUE(seq.getBars().isBipolar());
    seq.resetPhase();
    // A bar's 0 to 1 becomes -0.5 to 0.5 in bipolar mode: 0.2 - 0.5 = -0.3 at full amplitude.
    EXPECT_FLOAT_EQ(seq.getNextValue(input), -0.3f);
}

// --- state ---------------------------------------------------------------------------------------------

namespace
{
// One "values" text and the gates it must leave behind. The starting state matters because some
// entries leave their step as it was, which shows only against a known on or off.
struct GateParse
{
    const char* values;
    std::array<int, 6> expected; // steps 0..5 from all-on, or all-off when `fromOn` is false
    bool fromOn;
};
} // namespace

TEST_F(Sequencers, GateValuesParseAsWholeNumbers)
{
    auto& seq = add<TriggerSeqModulator>();
    // Entries are cut to whole numbers: 0.5 and abc become 0 and switch the step off, 1.0 and a
    // quoted 1 switch it on. The -1 leaves an on step on, and 2 does not switch one on. Steps
    // beyond a short text keep their state, an empty text changes nothing, and a seventeenth entry
    // does not wrap round to step 0.
    const GateParse cases[] = {
        {"1, 0, 2, 1", {1, 0, 0, 1, 0, 0}, false},
        {"0.5, 1.0, abc, \"1\", -1, 1", {0, 1, 0, 1, 1, 1}, true},
        {"0", {0, 1, 1, 1, 1, 1}, true},
        {"", {1, 1, 1, 1, 1, 1}, true},
        {"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0", {1, 1, 1, 1, 1, 1}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.values);
        for (auto& g : seq.getGrid().getGates())
            g.store(c.fromOn);
        juce::XmlElement element("mod");
        // Writing first gives a complete element, so the replaced "values" attribute is the one
        // difference from a normal save.
        seq.writeToXml(element);
        element.getChildByName("sequencerSettings")->setAttribute("values", c.values);
        seq.readFromXml(element);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(seq.getGrid().gateAt((int)i), (float)c.expected[i]) << i;
    }
}

TEST_F(Sequencers, StepValuesParseAsNumbersInsideTheRange)
{
    auto& seq = add<StepModulator>();
    // Starting from 0.5 separates a skipped entry from a clamped one, which would end at 0 or 1.
    for (auto& v : seq.getBars().getValues())
        v.store(0.5f);
    juce::XmlElement element("mod");
    seq.writeToXml(element);
    element.getChildByName("sequencerSettings")->setAttribute("values", "0.25, 1.5, abc, -1, 1, \"0.75\"");
    seq.readFromXml(element);
    // 1.5 and -1 are out of range and leave 0.5 in place, abc reads as 0, the quoted 0.75 is
    // accepted, and the seventh step has no entry and stays at 0.5.
    const float expected[] = {0.25f, 0.5f, 0.0f, 0.5f, 1.0f, 0.75f, 0.5f};
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(seq.getBars().valueAt(i), expected[i]) << i;
}

TEST_F(Sequencers, SettingsRoundTrip)
{
    auto& gate = add<TriggerSeqModulator>();
    auto& step = add<StepModulator>();
    for (int i = 0; i < 16; ++i)
    {
        gate.getGrid().getGates()[(size_t)i].store(i % 3 == 0);
        // Seventeenths have no short decimal form, so the text has to round them and the
        // comparison after reading needs a tolerance.
        step.getBars().getValues()[(size_t)i].store((float)i / 17.0f);
    }
    // The two types differ from each other and from the default 1, so a type that was not restored
    // would show.
    gate.selectMovementType(3);
    step.selectMovementType(2);

    juce::XmlElement gateXml("mod"), stepXml("mod");
    gate.writeToXml(gateXml);
    step.writeToXml(stepXml);
    auto* settings = gateXml.getChildByName("sequencerSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getStringAttribute("values"), "1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1");
    EXPECT_EQ(settings->getIntAttribute("movementType"), 3);
    EXPECT_TRUE(stepXml.getChildByName("sequencerSettings")
                    ->getStringAttribute("values")
                    .startsWith("0, " + juce::String(1.0f / 17.0f) + ", "));

    // The texts are read into newly added modulators, so the values compared below can come only
    // from the XML.
    auto& gate2 = add<TriggerSeqModulator>();
    auto& step2 = add<StepModulator>();
    gate2.readFromXml(gateXml);
    step2.readFromXml(stepXml);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(gate2.getGrid().gateAt(i), gate.getGrid().gateAt(i));
        // The standard float text keeps about seven digits.
        EXPECT_NEAR(step2.getBars().valueAt(i), step.getBars().valueAt(i), 1e-6f);
    }
    EXPECT_EQ(gate2.getMovementSelector().getSelectedId(), 3);
    EXPECT_EQ(step2.getBars().getMovementType(), 2);
}

TEST_F(Sequencers, MovementTypeAttribute)
{
    auto& seq = add<TriggerSeqModulator>();
    struct Case
    {
        const char* text; // nullptr: no attribute
        int selected, model;
    };
    // The cases run in order on one sequencer. The first sets type 4; 0, -3, a missing attribute
    // and x, which reads as 0, must then leave it at 4. A 7 is stored in the model, but the
    // selector has no such entry and shows 0.
    const Case cases[] = {{"4", 4, 4}, {"0", 4, 4}, {"-3", 4, 4}, {nullptr, 4, 4}, {"x", 4, 4}, {"7", 0, 7}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "none");
        juce::XmlElement element("mod");
        seq.writeToXml(element);
        auto* settings = element.getChildByName("sequencerSettings");
        // writeToXml has just stored the current type, so without this removal the case with no
        // attribute would read that type back.
        settings->removeAttribute("movementType");
        if (c.text != nullptr)
            settings->setAttribute("movementType", c.text);
        seq.readFromXml(element);
        EXPECT_EQ(seq.getMovementSelector().getSelectedId(), c.selected);
        EXPECT_EQ(seq.getGrid().getMovementType(), c.model);
    }
    // Type 7 moves as Forward; a missing child changes nothing.
    setUp(seq, 0.0f, 1, 3);
    // The type read from the XML still has to reach the playheads, and it must do so before the
    // moves below.
    drainRequests();
    seq.resetPhase();
    seq.retrigger(&seq.getTrigger());
    seq.retrigger(&seq.getTrigger());
    seq.retrigger(&seq.getTrigger());
    // Three moves in a window of three go 1, 2 and back to 0. Had type 4 stayed in force, the end
    // step would have been played twice and the playhead would stand on 2.
    EXPECT_EQ(seq.getGrid().getCurrentStep(), 0);
    juce::XmlElement bare("mod");
    seq.getGrid().getGates()[0].store(true);
    // With no "sequencerSettings" child, both the gate just switched on and the odd type 7 must
    // survive.
    seq.readFromXml(bare);
    EXPECT_EQ(seq.getGrid().gateAt(0), 1.0f);
    EXPECT_EQ(seq.getGrid().getMovementType(), 7);
}

TEST_F(Sequencers, RandomiseNeverPicksRandomAndResetPicksForward)
{
    auto& seq = add<StepModulator>();
    // Indexed by type directly, so slot 0 stays unused.
    std::array<int, 6> counts{};
    for (int i = 0; i < 400; ++i)
    {
        seq.randomize();
        const int type = seq.getMovementSelector().getSelectedId();
        // These two checks also guard the index into counts below, and rule out Random, the fifth
        // entry.
        ASSERT_GE(type, 1);
        ASSERT_LE(type, 4);
        ASSERT_EQ(seq.getBars().getMovementType(), type);
        ++counts[(size_t)type];
        // Ticks the row on draws 0, 50 and so on up to 350, so that queued requests do not pile up
        // over the whole run.
        if (i % 50 == 0)
            drainRequests();
    }
    for (int type = 1; type <= 4; ++type)
        EXPECT_GT(counts[(size_t)type], 60) << type;

    // Reverse and a window starting at step 2 move the state away from the defaults, so the checks
    // after the reset cannot pass by having changed nothing.
    seq.selectMovementType(QMSteppedSequencer::reverse);
    drainRequests();
    setUp(seq, 0.0f, 3, 4);
    seq.resetToDefaults();
    EXPECT_EQ(seq.getMovementSelector().getSelectedId(), 1);
    // The sliders' default window is taken over before the queue runs, and START 1 then means step
    // 0.
    seq.refreshParameters();
    drainRequests();
    EXPECT_EQ(seq.getBars().getMovementType(), 1);
    EXPECT_EQ(seq.getBars().getCurrentStep(), 0) << "restarted at the default START";
}

TEST_F(Sequencers, OddWindowValuesStayInRange)
{
    auto& seq = add<StepModulator>();
    // Not a number, far below and far above: the raw values go to the sliders without the
    // conversion used in setUp.
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -50.0f, 1.0e9f})
    {
        seq.getStartSlider().getParameter()->setValue(bad);
        seq.getLengthSlider().getParameter()->setValue(bad);
        seq.getSlewSlider().getParameter()->setValue(bad);
        seq.refreshParameters();
        seq.refreshParametersForVoice(2);
        // Start is held as a step index from 0 to 15 and length as a count from 1 to 16, so their
        // limits differ by one.
        EXPECT_GE(seq.getBars().getStart(), 0);
        EXPECT_LE(seq.getBars().getStart(), 15);
        EXPECT_GE(seq.getBars().getLength(), 1);
        EXPECT_LE(seq.getBars().getLength(), 16);
        // The slew carries its state from tick to tick, so a bad value could show later than the
        // first one. Mono and voice 2 are both read over 50 ticks.
        for (int i = 0; i < 50; ++i)
        {
            ASSERT_TRUE(std::isfinite(seq.getNextValue(input)));
            ASSERT_TRUE(std::isfinite(seq.getNextValueForVoice(input, 2)));
        }
    }
}
