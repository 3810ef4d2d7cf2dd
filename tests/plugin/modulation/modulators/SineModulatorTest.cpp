// The Sine LFO: its cubic wave, its rate arithmetic in Hz and in tempo divisions, PHASE and TRIG, and its
// period as the row's clocks run it, mono and per voice.
#include "modulation/EffectUniBiButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationOutput.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/SineModulator.h"
#include "processor/ZeziAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Checks the Sine LFO at three levels: its wave functions at given phases, the phase increments
// and resets of its clocks, and the period that arrives at a connected parameter pin. One
// processor, prepared at 48 kHz, serves the whole suite, and SetUp puts its modulation row back to
// the start before each test. The tests then work on the LFO in frame 3, usually after setFree has
// taken it off the tempo. The last test ticks the whole row and counts zero crossings of the pin's
// sum.
class SineLfo : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;

    static void SetUpTestSuite()
    {
        processor = std::make_unique<ZeziAudioProcessor>();
        processor->prepareToPlay(sampleRate, 512);
    }
    // Frees the processor when the suite ends. Left to the static pointer, it would live until the
    // program's own statics are destroyed.
    static void TearDownTestSuite() { processor.reset(); }

    void SetUp() override
    {
        row().resetModulators();
        row().refreshAllFrames();
        row().beginBlock();
        row().collectRetiredSources();
    }

    static ModulationManager& row() { return *processor->modulationManager; }
    // Looks the modulator up afresh on each call, so no test holds a reference across a reset. The
    // cast to a reference throws if frame 3 holds another type.
    static SineModulator& sine() { return dynamic_cast<SineModulator&>(*row().getFrame(3)->getModulator()); }
    static void setFree(float hz)
    {
        sine().setTempoSync(false);
        // The rate is 20 Hz times the cube of the slider's value: 2.5 Hz needs 0.5, as 20 x 0.125
        // = 2.5. The switch to bipolar is left as it is, and the period test relies on that to
        // cross 0.
        sine().getFrequencySlider().getParameter()->setValue(std::cbrt(hz / 20.0f));
        sine().amplitudeSlider->getParameter()->setValue(1.0f);
        sine().refreshParameters();
    }
    static PinComponent* parameterPin()
    {
        // Takes the first named target that is not a control, modulator input or effect parameter
        // pin. The result is null if there is none, so the caller has to check it.
        for (auto* pin : row().getPins())
            if (pin->isTarget && !pin->isControlPin && !pin->isModulatorInput && !pin->isEffectParameter &&
                pin->getParameterXmlName().isNotEmpty())
                return pin;
        return nullptr;
    }
    // Host samples between the first and the last of the sum's rises through 0, per rise.
    template <typename Tick, typename Read> static double measuredPeriod(int samples, Tick tick, Read read)
    {
        std::vector<int> rises;
        float previous = read();
        for (int s = 1; s <= samples; ++s)
        {
            tick();
            const float now = read();
            // Needs a strict change from below 0, so a sum resting at 0 counts once.
            if (previous < 0.0f && now >= 0.0f)
                rises.push_back(s);
            previous = now;
        }
        // Without two rises there is no period, and the 0 returned fails the caller's comparison.
        if (rises.size() < 2)
            return 0.0;
        // Averaging over the whole span shrinks the error of placing a rise on a tick: rises at
        // 100, 300 and 500 give (500 - 100) / 2 = 200.
        return double(rises.back() - rises.front()) / double(rises.size() - 1);
    }

    static inline std::unique_ptr<ZeziAudioProcessor> processor;
    ModulationInput input;
};
} // namespace

TEST_F(SineLfo, CubicWaveAtKnownPhases)
{
    struct Case
    {
        std::uint32_t phase;
        float unipolar, bipolar;
    };
    // The full 32-bit range is one cycle, so 1 << 30 is a quarter and 1 << 31 a half. The wave
    // starts at its top and reaches its lowest point halfway.
    const Case cases[] = {
        {0u, 1.0f, 0.5f}, {1u << 30, 0.5f, 0.0f}, {1u << 31, 0.0f, -0.5f}, {3u << 30, 0.5f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phase);
        EXPECT_FLOAT_EQ(SineModulator::unipolarAt(c.phase), c.unipolar);
        EXPECT_FLOAT_EQ(SineModulator::bipolarAt(c.phase), c.bipolar);
    }
    // Visits 225 phases spread over the cycle. The last addition gives 4294967182, just below
    // 2^32, so the loop ends without the counter wrapping round.
    for (std::uint32_t phase = 7; phase < 0xfff00000u; phase += 0x01234567u)
    {
        const float u = SineModulator::unipolarAt(phase);
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        ASSERT_NEAR(u - SineModulator::bipolarAt(phase), 0.5f, 1.0e-6f) << phase;
    }
}

TEST_F(SineLfo, NewLfoIsTempoSyncedBipolarAtOneCyclePerBar)
{
    auto& s = sine();
    EXPECT_TRUE(s.isTempoSynced());
    EXPECT_NE(s.getUniBiButton().getParameter()->getValue(), 0.0f);
    EXPECT_EQ(s.getId(), "sine");
    EXPECT_EQ(s.getName(), "Sine LFO");
    // 0.3688 gives division 7, one bar: 2 s at 120 BPM, 0.5 Hz; x 8 per mono tick at 48 kHz.
    EXPECT_EQ(s.updatePhaseIncrement(), 357914u);
    // A voice's increment covers 16 host samples instead of 8, so it is twice the mono one.
    EXPECT_EQ(s.updatePhaseIncrementForVoice(2), 715828u);
}

TEST_F(SineLfo, FreeRateIncrementsAndPhaseOffset)
{
    setFree(2.5f);
    // round32(2.5 x 8 x 2^32 / 48000) and round32(2.5 x 16 x 2^32 / 48000).
    EXPECT_EQ(sine().updatePhaseIncrement(), 1789570u);
    // Rounded on its own and not doubled from the mono increment, which would give 3579140.
    EXPECT_EQ(sine().updatePhaseIncrementForVoice(0), 3579139u);

    // PHASE shifts the running wave by its change; a reset starts at PHASE.
    sine().resetPhase();
    EXPECT_EQ(sine().getMonoAccumulator().phaseI(), 0u);
    const auto before = sine().getMonoAccumulator().phaseI();
    sine().getPhaseSlider().getParameter()->setValue(0.25f);
    sine().updatePhaseOffset();
    // A change of PHASE from 0 to 0.25 adds a quarter of 2^32 to the running phase.
    EXPECT_EQ(sine().getMonoAccumulator().phaseI(), before + (1u << 30));
    sine().resetPhaseForVoice(6);
    EXPECT_EQ(sine().getVoiceAccumulator(6).phaseI(), 1u << 30);
    sine().getPhaseSlider().getParameter()->setValue(0.0f);
}

TEST_F(SineLfo, ARisingTriggerRestartsThePhaseBeforeTheTick)
{
    setFree(5.0f);
    // At 5 Hz a cycle takes 1200 mono ticks, so 37 ticks move the phase clearly off 0 without
    // completing a cycle.
    for (int i = 0; i < 37; ++i)
        sine().getNextValue(input);
    ASSERT_NE(sine().getMonoAccumulator().phaseI(), 0u);
    sine().getTrigger().getPin().setValue(1.0f);
    EXPECT_FLOAT_EQ(sine().getNextValue(input), 0.5f) << "bipolar at phase 0, full amplitude";
    sine().getTrigger().getPin().setValue(0.0f);
}

TEST_F(SineLfo, ThePeriodThroughTheRowIsExactMonoAndPerVoice)
{
    auto* target = parameterPin();
    ASSERT_NE(target, nullptr);
    row().connectPins(row().getFrame(3)->getOutputSource(0), target);
    setFree(3.75f);
    sine().setMono(false);
    row().beginBlock();

    // At 3.75 Hz the rounded increment is 2684355, about 1600 ticks of 8 samples, or 12800 host
    // samples. The 60000 samples below then hold at least four rises.
    const double monoExpected = 8.0 * ModulatorLFO::cycle / sine().getMonoAccumulator().incI();
    const double mono = measuredPeriod(
        60000, [&] { row().tickModulation(input); }, [&] { return target->getSum(); });
    // The tolerance of 8 samples is one mono tick, the grid on which the sum can change.
    EXPECT_NEAR(mono, monoExpected, 8.0);
    EXPECT_NEAR(mono, sampleRate / 3.75, 8.0);

    row().resetVoice(9);
    const int interval = row().voiceTickInterval();
    const double voice = measuredPeriod(
        60000 * interval / 16, [&] { row().tickVoice(input, 9); }, [&] { return target->getVoiceSum(9); });
    EXPECT_NEAR(voice * 16.0 / interval, sampleRate / 3.75, 16.0);
}
