// The random sources: step clocks that follow the LFO's rate and PHASE, the logistic map, the looping
// sequence with its triggers and dimensions, the probability gate's G and T, sample-and-hold with slew, and
// fixed-seed draws.
#include "modulation/EffectIconButton.h"
#include "modulation/EffectUniBiButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ChaosModulator.h"
#include "modulation/modulators/LoopingRandomModulator.h"
#include "modulation/modulators/ProbGateModulator.h"
#include "modulation/modulators/SHNoiseModulator.h"
#include "processor/ZeziAudioProcessor.h"

#include "plugin/modulation/modulators/ModulatorRowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace
{
// Adds a common clock setting to the row fixture, so that the tests can count steps in ticks.
// setUp is a plain helper that each test calls on its modulator, distinct from gtest's SetUp,
// which resets the row.
class RandomSources : public ModulatorRowFixture
{
protected:
    // The fastest free rate, 20 Hz: a step every 300 mono ticks (48000 / (8 x 20)); the first wrap comes on
    // tick 299 of a clock started at 0, since the rounded increment is a little above 2^32 / 300.
    static constexpr float stepRate = 20.0f;
    static constexpr int ticksPerStep = 300;

    // Free-running at `hz`, full amplitude, unipolar unless asked.
    static void setUp(ModulatorLFO& m, float hz = stepRate, bool bipolar = false)
    {
        m.setTempoSync(false);
        // The knob is cubic, frequency = 20 x value cubed, so the cube root undoes it: 20 Hz gives
        // 1.0 and 1 Hz about 0.37.
        m.getFrequencySlider().getParameter()->setValue(std::cbrt(hz / 20.0f));
        m.amplitudeSlider->getParameter()->setValue(1.0f);
        m.getUniBiButton().getParameter()->setValue(bipolar ? 1.0f : 0.0f);
        // Parameter changes reach the clocks through these refreshes. The mono refresh comes
        // first, so fields shared between mono and voices are left with the voice figures, which
        // the slew test relies on.
        m.refreshParameters();
        for (int v = 0; v < Modulator::numVoices; ++v)
            m.refreshParametersForVoice(v);
    }

    // The values of n successive steps: the first tick's value, then the value of the tick after each step.
    static std::vector<float> stepValues(ModulatorLFO& m, int n, QMVoiceRecord& in)
    {
        std::vector<float> values;
        // Sampling ticks 0, 300, 600 and so on reads each value one tick after its wrap at 299,
        // 599 and so on. This holds only if the clock starts at 0, so callers use resetPhase
        // first. Four values take 901 ticks; the doubled limit merely bounds the loop.
        for (int i = 0; (int)values.size() < n && i < n * ticksPerStep * 2; ++i)
        {
            const float v = m.getNextValue(in);
            if (i % ticksPerStep == 0)
                values.push_back(v);
        }
        return values;
    }
};
} // namespace

// --- Chaos ---------------------------------------------------------------------------------------------

TEST_F(RandomSources, ChaosAtZeroStepsThroughTheLogisticMapFromItsRestart)
{
    auto& chaos = add<ChaosModulator>();
    EXPECT_EQ(chaos.getId(), "chaos");
    EXPECT_EQ(chaos.getName(), "Chaos");
    // The same numbers are expected for both settings: the polarity button does not shift this
    // modulator's output.
    for (bool bipolar : {false, true})
    {
        SCOPED_TRACE(bipolar);
        setUp(chaos, stepRate, bipolar);
        chaos.resetPhase();
        // The clock starts at phase 0; the first wrap comes a whole step later.
        const auto v = stepValues(chaos, 4, input);
        ASSERT_EQ(v.size(), 4u);
        // With CHAOS at 0 the map is 3x(1 - x). From 0.4 it gives 3 x 0.4 x 0.6 = 0.72, then 3 x
        // 0.72 x 0.28 = 0.6048, then 0.71705. The values swing around the fixed point 2/3, so the
        // fourth, about 0.609, must lie below it.
        EXPECT_NEAR(v[0], 0.72f, 1e-6f);
        EXPECT_NEAR(v[1], 0.6048f, 1e-6f);
        EXPECT_NEAR(v[2], 0.71705f, 1e-4f);
        EXPECT_LT(v[3], 2.0f / 3.0f);
    }
}

TEST_F(RandomSources, ChaosAtFullStaysInsideItsBounds)
{
    auto& chaos = add<ChaosModulator>();
    chaos.getChaosSlider().getParameter()->setValue(1.0f);
    setUp(chaos);
    EXPECT_FLOAT_EQ(chaos.getMonoMap().parameter, 4.0f);
    chaos.resetPhase();
    std::set<float> distinct;
    // 30000 ticks are about 100 steps. A map that had settled into a short cycle would show only a
    // handful of values, hence the demand for more than 60 different ones.
    for (int i = 0; i < 30000; ++i)
    {
        const float v = chaos.getNextValue(input);
        ASSERT_GE(v, 0.00001f);
        ASSERT_LE(v, 0.99999f);
        distinct.insert(v);
    }
    EXPECT_GT(distinct.size(), 60u);
}

TEST_F(RandomSources, SlewTimeIsTheSquareOfSlewTimesTheStepTime)
{
    auto& chaos = add<ChaosModulator>();
    chaos.getSlewSlider().getParameter()->setValue(0.5f);
    setUp(chaos);
    // One step-time field: the voice refreshes (16 ticks per sample) leave theirs.
    EXPECT_FLOAT_EQ(chaos.getStepTime(), 1.0f / (stepRate * 16.0f));
    // SLEW 0.5 squared is 0.25, and a quarter of the voice step time 1 / 320 is about 0.00078. The
    // smoother keeps its own copy of the time, so the mono refresh that follows does not alter it.
    EXPECT_FLOAT_EQ(chaos.getVoiceSmoother(3).time, 0.5f * (0.5f / (stepRate * 16.0f)));
    // Overwrites the shared step time with the mono figure, 1 / 160 at 8 samples per tick, which
    // makes the mono slew time about 0.00156.
    chaos.refreshParameters();
    EXPECT_FLOAT_EQ(chaos.getStepTime(), 1.0f / (stepRate * 8.0f));
    EXPECT_FLOAT_EQ(chaos.getMonoSmoother().time, 0.5f * (0.5f * chaos.getStepTime()));
    // FREQ 0 stops the clock, and the slew with it.
    chaos.getFrequencySlider().getParameter()->setValue(0.0f);
    chaos.refreshParameters();
    EXPECT_EQ(chaos.getStepTime(), 0.0f);
    EXPECT_EQ(chaos.getMonoSmoother().time, 0.0f);
}

// --- S+H Noise -----------------------------------------------------------------------------------------

TEST_F(RandomSources, SampleAndHoldDrawsFixedSeedValuesAtTheSteps)
{
    auto& noise = add<SHNoiseModulator>();
    setUp(noise);
    // The seed must be set before the restart, because resetPhase already takes the first draw as
    // the held value.
    noise.getValueGenerator().seed(1u);
    noise.resetPhase();
    // Linear congruential draws from seed 1, read as F(x) - 3, then (w + 1) / 2 unipolar.
    const float draws[] = {-0.5270891189575195f, -0.2614588737487793f, 0.00848388671875f};
    EXPECT_FLOAT_EQ(noise.getHeldTarget(), draws[0]);
    std::vector<float> changes;
    float previous = noise.getNextValue(input);
    EXPECT_FLOAT_EQ(previous, (draws[0] + 1.0f) * 0.5f);
    // Starting at -1 makes the first change fit the same rule as the later ones: it falls on tick
    // 299, and 299 - (-1) = 300. The second falls on tick 599, the last one the loop reaches.
    int lastChange = -1;
    for (int i = 1; i < 2 * ticksPerStep; ++i)
    {
        const float v = noise.getNextValue(input);
        if (v != previous)
        {
            changes.push_back(v);
            EXPECT_EQ(i - lastChange, ticksPerStep) << "holds between steps";
            lastChange = i;
        }
        previous = v;
    }
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0], (draws[1] + 1.0f) * 0.5f);
    EXPECT_FLOAT_EQ(changes[1], (draws[2] + 1.0f) * 0.5f);
}

TEST_F(RandomSources, SampleAndHoldAtFullSlewArrivesWithinOnePercentByTheNextStep)
{
    auto& noise = add<SHNoiseModulator>();
    noise.getSlewSlider().getParameter()->setValue(1.0f);
    setUp(noise);
    noise.resetPhase();
    // Runs ticks 0 to 298, which leaves the clock one tick short of its wrap, so that the start
    // value and the old target can be read before the step changes them.
    for (int i = 0; i < ticksPerStep - 1; ++i)
        noise.getNextValue(input);
    const float start = noise.getMonoSmoother().current;
    const float old = noise.getHeldTarget();
    noise.getNextValue(input); // the step, and the first move towards the new value
    const float target = noise.getHeldTarget();
    // Two equal draws would leave no distance to cover and make the one percent limits
    // meaningless.
    ASSERT_NE(target, old);
    // One step of the LFO is 300 ticks: 1 % of the way is left after exactly that many.
    for (int i = 0; i < ticksPerStep - 2; ++i)
        noise.getNextValue(input);
    // The step tick already made the first move, so 299 moves are done here and more than 1 % must
    // remain. The next call is the 300th and the last before the following wrap; 0.01001 leaves
    // room for rounding.
    EXPECT_GT(std::abs(noise.getMonoSmoother().current - target), 0.01f * std::abs(start - target));
    noise.getNextValue(input);
    EXPECT_LE(std::abs(noise.getMonoSmoother().current - target), 0.01001f * std::abs(start - target));
}

TEST_F(RandomSources, OutputsStayInTheirRangesAndPhaseMovesStepsWithoutADraw)
{
    auto& noise = add<SHNoiseModulator>();
    for (bool bipolar : {false, true})
    {
        setUp(noise, stepRate, bipolar);
        for (int i = 0; i < 30000; ++i)
        {
            const float v = noise.getNextValue(input);
            // A draw w lies from -1 up to but not including 1, so unipolar (w + 1) / 2 and bipolar
            // w / 2 can reach their lower limit but not their upper one.
            ASSERT_GE(v, bipolar ? -0.5f : 0.0f);
            ASSERT_LT(v, bipolar ? 0.5f : 1.0f);
        }
    }
    setUp(noise);
    noise.resetPhase();
    // Taken after resetPhase, which draws itself; from here on an unchanged generator state means
    // that no step was taken.
    const auto state = noise.getValueGenerator().state();
    const auto phase = noise.getMonoClock().phaseI();
    noise.getPhaseSlider().getParameter()->setValue(0.25f);
    noise.refreshParameters();
    // A quarter of a cycle is 2^32 / 4 = 2^30 in the 32-bit phase. The offset moves the clock
    // once, at the refresh, and the accumulator has to follow, or the two would step at different
    // times.
    EXPECT_EQ(noise.getMonoClock().phaseI(), phase + (1u << 30));
    EXPECT_EQ(noise.getMonoAccumulator().phaseI(), noise.getMonoClock().phaseI());
    EXPECT_EQ(noise.getValueGenerator().state(), state);
    noise.getPhaseSlider().getParameter()->setValue(0.0f);
}

// --- Probability Gate ----------------------------------------------------------------------------------

TEST_F(RandomSources, ProbabilityGateAtTheExtremes)
{
    auto& gate = add<ProbGateModulator>();
    EXPECT_EQ(gate.getNumOutputs(), 2);
    EXPECT_EQ(gate.getOutputName(0), "G");
    EXPECT_EQ(gate.getOutputName(1), "T");
    gate.amplitudeSlider->getParameter()->setValue(0.75f); // AMP 0.5

    struct Case
    {
        float probability;
        bool bipolar;
        float g;
        int pulses;
    };
    // At probability 1 each draw opens the gate and at 0 none does. With AMP at 0.5 an open gate
    // gives 0.5 unipolar and 0.25 bipolar; a closed one gives 0 and -0.25.
    const Case cases[] = {
        {1.0f, false, 0.5f, 4}, {1.0f, true, 0.25f, 4}, {0.0f, false, 0.0f, 0}, {0.0f, true, -0.25f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.probability << " " << c.bipolar);
        gate.getProbabilitySlider().getParameter()->setValue(c.probability);
        setUp(gate, stepRate, c.bipolar);
        // setUp has just put the amplitude back to full, so this must come after it; otherwise an
        // open unipolar gate would read 1 instead of 0.5.
        gate.amplitudeSlider->getParameter()->setValue(0.75f);
        gate.resetPhase();
        int pulses = 0;
        // 1199 ticks hold the restart and the wraps at 299, 599 and 899, which makes four pulses.
        // One more tick would reach the wrap at 1199 and a fifth.
        for (int i = 0; i < 4 * ticksPerStep - 1; ++i)
        {
            const float g = gate.getNextValue(input);
            ASSERT_FLOAT_EQ(g, c.g);
            ASSERT_FLOAT_EQ(gate.getOutputValue(0), c.g);
            const float t = gate.getOutputValue(1);
            ASSERT_TRUE(t == 0.0f || t == 1.0f) << "T ignores AMP";
            pulses += t > 0.0f ? 1 : 0;
        }
        EXPECT_EQ(pulses, c.pulses) << "one pulse for the restart, then one per cycle";
    }
}

TEST_F(RandomSources, ProbabilityGateDrawsPerVoiceIntoTheVoiceRow)
{
    auto& gate = add<ProbGateModulator>();
    gate.getProbabilitySlider().getParameter()->setValue(1.0f);
    setUp(gate);
    // The restart makes voice 4 draw on its next tick, so its pulse can be checked without waiting
    // a whole step. The pulse lasts one voice tick while the gate stays open, and voice 5, which
    // was not run, keeps its zero.
    gate.resetPhaseForVoice(4);
    gate.getNextValueForVoice(input, 4);
    EXPECT_FLOAT_EQ(gate.getGridValue(0, 4), 1.0f);
    EXPECT_FLOAT_EQ(gate.getGridValue(1, 4), 1.0f);
    gate.getNextValueForVoice(input, 4);
    EXPECT_FLOAT_EQ(gate.getGridValue(1, 4), 0.0f);
    EXPECT_FLOAT_EQ(gate.getGridValue(0, 5), 0.0f);
}

// --- Looping Random ------------------------------------------------------------------------------------

TEST_F(RandomSources, LoopingRandomPinsAreToldApart)
{
    auto& loop = add<LoopingRandomModulator>();
    // The pin names can mislead: ResetTrigger belongs to the trigger that advances the sequence,
    // while the one that jumps back to entry 0 is LoopResetTrigger.
    EXPECT_EQ(loop.getTrigger().getPin().getParameterXmlName(), "ResetTrigger");
    EXPECT_EQ(loop.getResetTrigger().getPin().getParameterXmlName(), "LoopResetTrigger");
    EXPECT_EQ(loop.getRandomizeTrigger().getPin().getParameterXmlName(), "RandomizeTrigger");
    EXPECT_EQ(loop.getStepsSlider().getParameter()->getModulatedValue(), 4.0f);
    EXPECT_EQ(loop.getRandomSlider().getParameter()->getModulatedValue(), 1.0f);
}

TEST_F(RandomSources, LoopingRandomAtZeroLoopsItsFirstSteps)
{
    auto& loop = add<LoopingRandomModulator>();
    loop.getRandomSlider().getParameter()->setValue(0.0f);
    setUp(loop);
    loop.resetPhase();
    const auto sequence = loop.getMonoSequence();
    const auto v = stepValues(loop, 9, input);
    ASSERT_EQ(v.size(), 9u);
    // Nine values cover two full loops of the default four steps and the start of a third, so the
    // expected entries run 0, 1, 2, 3, 0 and so on. RANDOM at 0 must leave the entries as they
    // were drawn.
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_FLOAT_EQ(v[i], (sequence[i % 4] + 1.0f) * 0.5f) << i;
    EXPECT_EQ(loop.getMonoSequence(), sequence);
}

TEST_F(RandomSources, LoopingRandomTriggersAdvanceRestartAndRedraw)
{
    auto& loop = add<LoopingRandomModulator>();
    loop.getRandomSlider().getParameter()->setValue(0.0f);
    loop.getSlewSlider().getParameter()->setValue(1.0f);
    // At 1 Hz a step lasts 6000 ticks, so the clock cannot wrap during the three ticks below and
    // each advance comes from a trigger. Full slew keeps the output behind, which is why the
    // smoother's target is checked.
    setUp(loop, 1.0f);
    loop.resetPhase();
    const auto first = loop.getMonoSequence();

    // TRIG advances at once (here with slew: the target moves).
    loop.getTrigger().getPin().setValue(1.0f);
    loop.getNextValue(input);
    loop.getTrigger().getPin().setValue(0.0f);
    EXPECT_EQ(loop.getMonoIndex(), 1);
    EXPECT_FLOAT_EQ(loop.getMonoSmoother().target, first[1]);

    // RAND replaces all 32 entries; the target waits for the next advance.
    loop.getRandomizeTrigger().getPin().setValue(1.0f);
    loop.getNextValue(input);
    loop.getRandomizeTrigger().getPin().setValue(0.0f);
    int changed = 0;
    for (size_t i = 0; i < first.size(); ++i)
        changed += loop.getMonoSequence()[i] != first[i] ? 1 : 0;
    // A fresh draw may happen to equal the old entry, so a few unchanged ones are tolerated.
    EXPECT_GT(changed, 28);
    EXPECT_FLOAT_EQ(loop.getMonoSmoother().target, first[1]);

    // RESET jumps to entry 0 without slew.
    loop.getResetTrigger().getPin().setValue(1.0f);
    const float v = loop.getNextValue(input);
    loop.getResetTrigger().getPin().setValue(0.0f);
    EXPECT_EQ(loop.getMonoIndex(), 0);
    // The sequence was redrawn just before, so the value is compared with the current entry 0, not
    // with first[0]. Reaching it in a single tick at full slew shows that the smoother was
    // bypassed.
    EXPECT_FLOAT_EQ(v, (loop.getMonoSequence()[0] + 1.0f) * 0.5f);
}

TEST_F(RandomSources, AVoiceThatAdvancesBeforeItsFirstRefreshHasAValidCount)
{
    auto& loop = add<LoopingRandomModulator>();
    // setUp is left out on purpose, since its voice refreshes would fill in the count; four has to
    // be there from construction. Five triggers then go through 1, 2, 3, 0 and end at 1.
    EXPECT_EQ(loop.getVoiceStepCount(7), 4);
    for (int i = 0; i < 5; ++i)
        loop.retriggerVoice(&loop.getTrigger(), 7);
    EXPECT_EQ(loop.getVoiceIndex(7), 1);
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(std::isfinite(loop.getNextValueForVoice(input, 7)));
}

TEST_F(RandomSources, LoopingRandomVoicesShareInOneDAndOwnInTwoD)
{
    auto& loop = add<LoopingRandomModulator>();
    setUp(loop);
    // 1D: RANDOM 100 % draws land in the one mono sequence.
    const auto before = loop.getMonoSequence();
    // RANDOM is at its default of 1, so an advance redraws the entry it lands on. Voices start at
    // entry 0, hence the change shows in entry 1.
    loop.advanceVoice(2);
    loop.advanceVoice(3);
    EXPECT_NE(loop.getMonoSequence()[1], before[1]);
    const auto voiceBefore = loop.getVoiceSequence(2);

    loop.getDimensionButton().getParameter()->setValue(1.0f);
    // The voice takes up the new dimension at its refresh. Only voice 2 is refreshed and advanced,
    // and the mono copy is taken after the shared draws, so any later change in it would come from
    // this advance.
    loop.refreshParametersForVoice(2);
    const auto mono = loop.getMonoSequence();
    loop.advanceVoice(2);
    EXPECT_EQ(loop.getMonoSequence(), mono);
    EXPECT_NE(loop.getVoiceSequence(2), voiceBefore);
    EXPECT_NE(loop.getVoiceSequence(2), loop.getVoiceSequence(3));
    loop.getDimensionButton().getParameter()->setValue(0.0f);
}

TEST_F(RandomSources, SequencesAreNotSavedButControlsAre)
{
    auto& loop = add<LoopingRandomModulator>();
    // setValue expects the 0 to 1 position, so nine steps are converted first. Nine also differs
    // from the default of four, so the second modulator can only have it from the XML.
    loop.getStepsSlider().getParameter()->setValue(loop.getStepsSlider().getParameter()->convertTo0to1(9.0f));
    juce::XmlElement saved("mod");
    loop.writeToXml(saved);
    EXPECT_EQ(saved.getChildByName("sequencerSettings"), nullptr);
    auto& other = add<LoopingRandomModulator>();
    other.readFromXml(saved);
    EXPECT_FLOAT_EQ(other.getStepsSlider().getParameter()->getModulatedValue(), 9.0f);
    EXPECT_NE(other.getMonoSequence(), loop.getMonoSequence());
}
