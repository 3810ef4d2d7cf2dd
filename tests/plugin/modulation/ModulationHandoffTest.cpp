// The row on the audio side: the clocks over the published row, the sums, mute, the per-voice interval,
// what leaves the row and when it is freed, and the row's saved element.
#include "modulation/ConnectorComponent.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationOutput.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "modulation/modulators/SineModulator.h"
#include "processor/ZeziAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
class ModulationHandoff : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(sampleRate, blockSize);
    }
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        row().freeze = false;
        row().mute = false;
        row().resetModulators();
        row().refreshAllFrames();
        // As at the start of a block: the audio side lets go of older rows.
        row().beginBlock();
        row().collectRetiredSources();
        // The clocks start over, as after a prepare: an earlier test may have left them mid-interval.
        row().resetCounters();
    }
    void TearDown() override
    {
        row().freeze = false;
        row().mute = false;
        row().collectRetiredSources();
    }

    static ModulationManager& row() { return *processor->modulationManager; }
    static ModulationComponent& frame(int i) { return *row().getFrame(i); }
    static SineModulator& sine() { return dynamic_cast<SineModulator&>(*frame(3).getModulator()); }
    // The n-th synth parameter's pin: a target that belongs to no frame.
    static PinComponent* parameterPin(int n)
    {
        int found = 0;
        for (auto* pin : row().getPins())
            if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput && !pin->isEffectParameter &&
                pin->getParameterXmlName().isNotEmpty() && found++ == n)
                return pin;
        return nullptr;
    }
    // A free-running Sine LFO at the given rate and full amplitude, bipolar.
    static void freeSine(float hz)
    {
        auto& s = sine();
        s.setTempoSync(false);
        auto* f = s.getFrequencySlider().getParameter();
        f->setValue(std::cbrt(hz / 20.0f));
        s.amplitudeSlider->getParameter()->setValue(1.0f);
        s.refreshParameters();
    }

    // The Sine LFO poly and free-running at the rate, wired to the n-th parameter's pin, in the block's row.
    static PinComponent* polySineOn(int n, float hz)
    {
        auto* target = parameterPin(n);
        if (target == nullptr)
            return nullptr;
        row().connectPins(frame(3).getOutputSource(0), target);
        freeSine(hz);
        sine().setMono(false);
        row().beginBlock();
        return target;
    }

    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;
    static inline std::unique_ptr<ZeziAudioProcessor> processor;
    ModulationInput input;
};
} // namespace

TEST_F(ModulationHandoff, MonoStepEvery8SamplesReachesTheCabledPin)
{
    auto* target = parameterPin(0);
    ASSERT_NE(target, nullptr);
    row().connectPins(frame(3).getOutputSource(0), target);
    freeSine(5.0f);
    row().beginBlock();

    int changes = 0;
    float last = target->getSum();
    for (int call = 1; call <= 800; ++call)
    {
        row().tickModulation(input);
        const float now = target->getSum();
        if (now != last)
        {
            ++changes;
            EXPECT_EQ(call % 8, 0) << "a sum changes only at a mono step, call " << call;
        }
        last = now;
    }
    EXPECT_GT(changes, 90);
    EXPECT_EQ(target->getSum(), frame(3).getOutputSource(0)->getValue());

    // Muting zeroes every sum at the next step, and only then.
    row().mute = true;
    for (int call = 0; call < 7; ++call)
        row().tickModulation(input);
    EXPECT_NE(target->getSum(), 0.0f);
    row().tickModulation(input);
    EXPECT_EQ(target->getSum(), 0.0f);
    EXPECT_TRUE(target->testAndClearChanged());
}

TEST_F(ModulationHandoff, VoiceStepAtOrPastTheIntervalAndRestartingAtNoteStart)
{
    auto* target = polySineOn(1, 3.0f);
    ASSERT_NE(target, nullptr);
    const int interval = row().voiceTickInterval();

    // A counter left above the interval by a quality change steps at the next sample.
    row().voiceCounters[4] = interval + 40;
    target->setVoiceSum(4, 123.0f);
    row().tickVoice(input, 4);
    EXPECT_EQ(row().voiceCounters[4], 0);
    EXPECT_NE(target->getVoiceSum(4), 123.0f);

    // After a note start the first step comes after a full interval.
    row().resetVoice(5);
    target->setVoiceSum(5, 123.0f);
    for (int s = 1; s < interval; ++s)
        row().tickVoice(input, 5);
    EXPECT_EQ(target->getVoiceSum(5), 123.0f);
    row().tickVoice(input, 5);
    EXPECT_NE(target->getVoiceSum(5), 123.0f);

    // Mute zeroes the voice sums at the voice's next step.
    row().mute = true;
    for (int s = 0; s < interval; ++s)
        row().tickVoice(input, 5);
    EXPECT_EQ(target->getVoiceSum(5), 0.0f);
}

TEST_F(ModulationHandoff, FrozenClocksStandStill)
{
    auto* target = parameterPin(0);
    row().connectPins(frame(3).getOutputSource(0), target);
    freeSine(5.0f);
    row().beginBlock();
    for (int i = 0; i < 64; ++i)
        row().tickModulation(input);
    row().freeze = true;
    const float held = target->getSum();
    const auto counter = row().controlTickCounter;
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_FALSE(row().tickModulation(input));
        EXPECT_FALSE(row().tickVoice(input, 2));
    }
    EXPECT_EQ(target->getSum(), held);
    EXPECT_EQ(row().controlTickCounter, counter);
}

TEST_F(ModulationHandoff, TheClocksNeitherAllocateNorFree)
{
    auto* target = parameterPin(0);
    row().connectPins(frame(3).getOutputSource(0), target);
    row().connectPins(frame(1).getOutputSource(0), parameterPin(2));
    sine().setMono(false);
    row().beginBlock();
    ScopedAllocationCounter counter;
    for (int i = 0; i < 4000; ++i)
    {
        row().tickModulation(input);
        for (int v = 0; v < ModulationManager::numVoices; ++v)
            row().tickVoice(input, v);
    }
    row().noteOnForVoice(3);
    row().noteOffForVoice(3);
    row().resetVoice(3);
    EXPECT_EQ(counter.allocations(), 0u);
    EXPECT_EQ(counter.frees(), 0u);
}

TEST_F(ModulationHandoff, ARemovedFrameLivesWhileTheAudioSideHoldsItsRow)
{
    row().addModulator(ModulatorTypeTable::sineLfo);
    row().beginBlock(); // the audio side now reads a row with frame 4 in it
    row().collectRetiredSources();
    ASSERT_EQ(row().getNumRetired(), 0u);
    row().removeModulator(&frame(4));
    row().collectRetiredSources();
    EXPECT_EQ(row().getNumRetiredFrames(), 1u) << "the block's row still names it";

    row().beginBlock(); // the next block takes the new row
    row().collectRetiredSources();
    EXPECT_EQ(row().getNumRetiredFrames(), 0u);
}

TEST_F(ModulationHandoff, AQueuedTriggerClickKeepsItsModulatorUntilTheQueueIsDrained)
{
    row().addModulator(ModulatorTypeTable::sineLfo);
    row().beginBlock();
    row().collectRetiredSources();
    ASSERT_EQ(row().getNumRetired(), 0u);
    auto& lfo = dynamic_cast<SineModulator&>(*frame(4).getModulator());
    lfo.getTrigger().getButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    row().removeModulator(&frame(4));
    row().collectRetiredSources();
    EXPECT_EQ(row().getNumRetired(), 1u) << "the click still waits in the queue";

    row().beginBlock();
    for (int i = 0; i < 8; ++i)
        row().tickModulation(input);
    row().beginBlock();
    row().collectRetiredSources();
    EXPECT_EQ(row().getNumRetired(), 0u);
}

// A host whose message loop never runs the timer (or whose audio side stopped with requests still queued)
// must not pile up what leaves the row: each removal frees what left before it and that nothing can reach,
// and only a request acting on a removed modulator keeps that one.
TEST_F(ModulationHandoff, EachRemovalFreesWhatLeftBeforeItWithoutTheTimer)
{
    for (int k = 0; k < 3; ++k)
        row().addModulator(ModulatorTypeTable::sineLfo);
    row().beginBlock();
    row().endBlock();
    // A request for the row itself, which the audio side never takes: no block runs from here on.
    ASSERT_TRUE(row().postRequest(QMRequest{[](void*, std::int32_t) noexcept {}, &row(), 0}));
    auto& clicked = dynamic_cast<SineModulator&>(*frame(6).getModulator());
    clicked.getTrigger().getButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);

    row().removeModulator(&frame(6)); // its click waits in the queue
    row().removeModulator(&frame(5));
    EXPECT_EQ(row().getNumRetiredFrames(), 2u) << "the frame removed last is freed only by the next removal";
    row().removeModulator(&frame(4));
    EXPECT_EQ(row().getNumRetiredFrames(), 2u)
        << "frame 5 was freed; the clicked frame waits for its request";

    row().beginBlock();
    for (int i = 0; i < 8; ++i)
        row().tickModulation(input);
    row().endBlock();
    row().collectRetiredSources();
    EXPECT_EQ(row().getNumRetired(), 0u);
}

TEST_F(ModulationHandoff, ATargetLeftWithoutCablesReturnsToZeroAtTheNextSteps)
{
    auto* target = polySineOn(0, 5.0f);
    ASSERT_NE(target, nullptr);
    const int interval = row().voiceTickInterval();
    for (int s = 0; s < 100; ++s)
    {
        row().tickModulation(input);
        row().tickVoice(input, 2);
    }
    ASSERT_NE(target->getSum(), 0.0f);
    ASSERT_NE(target->getVoiceSum(2), 0.0f);
    target->testAndClearChanged();

    row().removeConnectionsOfPin(frame(3).getOutputSource(0));
    row().beginBlock();
    row().voiceCounters[2] = 0;
    for (int s = 1; s < interval; ++s)
    {
        row().tickModulation(input);
        row().tickVoice(input, 2);
    }
    EXPECT_EQ(target->getSum(), 0.0f) << "the mono step came";
    EXPECT_NE(target->getVoiceSum(2), 0.0f) << "the voice step has not";
    row().tickVoice(input, 2);
    EXPECT_EQ(target->getVoiceSum(2), 0.0f);
    EXPECT_TRUE(target->testAndClearChanged());

    // A target that is mono at the voice step keeps its voice values; turned poly without a new row, the
    // next voice step still clears them.
    row().connectPins(frame(3).getOutputSource(0), target);
    row().beginBlock();
    for (int s = 0; s < interval; ++s)
        row().tickVoice(input, 6);
    ASSERT_NE(target->getVoiceSum(6), 0.0f);
    target->setMono(true);
    row().removeConnectionsOfPin(frame(3).getOutputSource(0));
    row().beginBlock();
    for (int s = 0; s < 3 * interval; ++s)
        row().tickVoice(input, 6);
    EXPECT_NE(target->getVoiceSum(6), 0.0f);
    target->setMono(false);
    for (int s = 0; s < interval; ++s)
        row().tickVoice(input, 6);
    EXPECT_EQ(target->getVoiceSum(6), 0.0f);
}

TEST_F(ModulationHandoff, AnOutputCabledLaterCarriesTheCurrentValueAtTheFirstStep)
{
    freeSine(7.0f);
    sine().setMono(false);
    row().beginBlock();
    const int interval = row().voiceTickInterval();
    // The LFO runs unconnected for a while, then a cable reaches a parameter.
    for (int s = 0; s < 1000; ++s)
    {
        row().tickModulation(input);
        row().tickVoice(input, 9);
    }
    auto* target = parameterPin(3);
    ASSERT_NE(target, nullptr);
    row().connectPins(frame(3).getOutputSource(0), target);
    row().beginBlock();
    while (row().controlTickCounter != ModulationManager::monoTickInterval - 1)
        row().tickModulation(input);
    row().tickModulation(input);
    const auto& output = *frame(3).getOutputSource(0);
    EXPECT_NE(frame(3).getLastValue(), 0.0f);
    EXPECT_EQ(target->getSum(), frame(3).getLastValue()) << "the step's own value, at depth 1";
    EXPECT_EQ(output.getValue(), frame(3).getLastValue());

    row().voiceCounters[9] = interval - 1;
    row().tickVoice(input, 9);
    EXPECT_EQ(target->getVoiceSum(9), frame(3).getLastValue());
    EXPECT_EQ(target->getVoiceSum(9), output.getVoiceSum(9));
}
