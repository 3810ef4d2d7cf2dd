// The Saw/Tri and Square LFOs: their waves at the quarter points for each SHAPE and WIDTH, the rate
// arithmetic at two sample rates and in tempo divisions, their refresh of the shape word, and the texts
// of the rate and duration knobs.
#include "ModulatorTypeFixture.h"

#include "modulation/ModulationSlider.h"
#include "modulation/modulators/SawModulator.h"
#include "modulation/modulators/SineModulator.h"
#include "modulation/modulators/SquareModulator.h"
#include "processor/parameters/QMParameterModulationFrequency.h"

#include <cmath>

namespace
{
// A phase is a 32-bit word whose whole range of 2^32 is one cycle, so 1 << 30 is a quarter. Adding
// an increment wraps by itself at the end of the cycle.
constexpr std::uint32_t quarterPhases[] = {0u, 1u << 30, 1u << 31, 3u << 30};

// The ideal line wave: -1 at 0, +1 at the peak p (a share of the cycle), -1 again at the end.
double idealLine(double phase, double p)
{
    // With p = 0.5 the line crosses 0 at 0.25 and again at 0.75. The peak itself belongs to the
    // falling side, where the formula gives exactly +1. p has to stay below 1, as the falling side
    // divides by 1 - p.
    return phase < p ? -1.0 + 2.0 * phase / p : 1.0 - 2.0 * (phase - p) / (1.0 - p);
}

// Nothing is added to the base fixture. The wave tests call static functions with plain phase and
// shape words and need no modulator; the others fetch one with useType().
class LfoShapes : public ModulatorTypeFixture
{
};
} // namespace

TEST_F(LfoShapes, SawWaveAtTheQuarterPointsForEachShape)
{
    struct Case
    {
        float shape;
        double peak;
    };
    // Both ends of SHAPE give the falling ramp of width 0.001.
    const Case cases[] = {{0.0f, 0.001}, {0.5f, 0.5}, {0.98f, 0.98}, {1.0f, 0.001}};
    for (const auto& c : cases)
    {
        // peakFor() turns the knob into a phase word; dividing by the cycle length gives back the
        // share to compare.
        const auto peak = SawModulator::peakFor(c.shape);
        EXPECT_NEAR((double)peak / ModulatorLFO::cycle, c.peak, 1.0e-6) << c.shape;
        for (auto phase : quarterPhases)
        {
            SCOPED_TRACE(testing::Message() << "shape " << c.shape << " phase " << phase);
            // The unipolar wave is the ideal line halved and lifted to 0..1, the bipolar one only
            // halved, to -0.5..0.5. For peak 0.001 at a quarter the line is 1 - 2 x 0.249 / 0.999
            // = 0.5015, so the unipolar wave reads about 0.751.
            const double line = idealLine((double)phase / ModulatorLFO::cycle, c.peak);
            EXPECT_NEAR(SawModulator::unipolarAt(phase, peak), 0.5 * line + 0.5, 2.0e-3);
            EXPECT_NEAR(SawModulator::bipolarAt(phase, peak), 0.5 * line, 2.0e-3);
        }
    }
    // The triangle hits its corners exactly.
    EXPECT_FLOAT_EQ(SawModulator::unipolarAt(0u, 1u << 31), 0.0f);
    EXPECT_FLOAT_EQ(SawModulator::unipolarAt(1u << 31, 1u << 31), 1.0f);
    // A quarter is halfway up the rise of a triangle that peaks at one half, so the bipolar wave
    // crosses zero there.
    EXPECT_FLOAT_EQ(SawModulator::bipolarAt(1u << 30, 1u << 31), 0.0f);
}

TEST_F(LfoShapes, SawStaysInRangeForEveryPeakIncludingTheClampedEnds)
{
    // Peaks at or next to the ends leave one side of the wave with almost no length, where an
    // unguarded slope would divide by zero or overshoot.
    for (std::uint32_t peak : {0u, 1u, 511u, 512u, 1u << 31, 4293918719u, 0xffffffffu})
        for (std::uint32_t phase = 3; phase < 0xffff0000u; phase += 0x00f0f0f1u)
        {
            const float u = SawModulator::unipolarAt(phase, peak);
            ASSERT_TRUE(std::isfinite(u)) << peak << " " << phase;
            ASSERT_GE(u, -1.0e-4f);
            ASSERT_LE(u, 1.0001f);
            // Both forms must come from the same line, half a unit apart, for any peak.
            ASSERT_NEAR(u - SawModulator::bipolarAt(phase, peak), 0.5f, 1.0e-6f);
        }
}

TEST_F(LfoShapes, SquareIsHighForTheFirstWidthOfTheCycle)
{
    struct Case
    {
        float width;
        std::uint32_t word;
        bool high[4];
    };
    // WIDTH is held between 1 % and 99 % of the cycle, so the wave has a high and a low part even
    // at the knob's ends: 0.01 x 2^32 is about 42949672. The full knob is still high at three
    // quarters, since 0.75 is below 0.99. At one half the phase equals the width and already reads
    // low, because only phases below the width are high.
    const Case cases[] = {{0.0f, 42949672u, {true, false, false, false}},
                          {0.5f, 2147483648u, {true, true, false, false}},
                          {1.0f, 4252017664u, {true, true, true, true}}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(SquareModulator::widthFor(c.width), c.word) << c.width;
        for (int i = 0; i < 4; ++i)
        {
            SCOPED_TRACE(testing::Message() << "width " << c.width << " quarter " << i);
            EXPECT_EQ(SquareModulator::unipolarAt(quarterPhases[i], c.word), c.high[i] ? 1.0f : 0.0f);
            EXPECT_EQ(SquareModulator::bipolarAt(quarterPhases[i], c.word), c.high[i] ? 0.5f : -0.5f);
        }
    }
}

TEST_F(LfoShapes, RefreshWritesTheShapeWordMonoAndPerVoice)
{
    auto& saw = useType<SawModulator>(SawModulator::typeNumber);
    saw.getShapeSlider().getParameter()->setValue(0.25f);
    saw.refreshParameters();
    // The mono refresh does not reach the voices; each voice's accumulator has its own shape word
    // and needs its own refresh.
    saw.refreshParametersForVoice(5);
    // SHAPE 0.25 puts the peak at a quarter of the cycle, 2^32 / 4 = 2^30.
    EXPECT_EQ(saw.getMonoAccumulator().modI(), 1u << 30);
    EXPECT_EQ(saw.getVoiceAccumulator(5).modI(), 1u << 30);
    EXPECT_EQ(saw.getVoiceAccumulator(6).modI(), 1u << 31) << "untouched voices keep one half";

    auto& square = useType<SquareModulator>(SquareModulator::typeNumber);
    square.getWidthSlider().getParameter()->setValue(1.0f);
    square.refreshParameters();
    square.refreshParametersForVoice(0);
    EXPECT_EQ(square.getMonoAccumulator().modI(), 4252017664u);
    EXPECT_EQ(square.getVoiceAccumulator(0).modI(), 4252017664u);
}

TEST_F(LfoShapes, IncrementsAtTwentyHertzAndInTempoDivisions)
{
    struct Case
    {
        double rate;
        std::uint32_t mono, voice;
    };
    // An increment is frequency x samples per tick / sample rate x 2^32, with 8 samples per mono
    // tick and 16 per voice tick. At 48000 that is 20 x 8 / 48000 x 2^32 = 14316557.65, rounded to
    // 14316558. The voice value is rounded from its own product, 28633115.3, so it is not exactly
    // twice the mono one.
    const Case cases[] = {{44100.0, 15582648u, 31165296u}, {48000.0, 14316558u, 28633115u}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        processor->prepareToPlay(c.rate, 512);
        for (int type : {SawModulator::typeNumber, SquareModulator::typeNumber})
        {
            auto& lfo = useType<ModulatorLFO>(type);
            // With sync off the knob reads as a frequency, and its top is 20 Hz; synced, the same
            // position would pick a division.
            lfo.setTempoSync(false);
            lfo.getFrequencySlider().getParameter()->setValue(1.0f);
            EXPECT_EQ(lfo.updatePhaseIncrement(), c.mono) << type;
            EXPECT_EQ(lfo.updatePhaseIncrementForVoice(3), c.voice) << type;
        }
    }
    processor->prepareToPlay(sampleRate, 512);

    // Synced at 120 BPM: index trunc(20 x 0.66) = 13, a quarter note, 2 Hz.
    auto& lfo = useType<ModulatorLFO>(SquareModulator::typeNumber);
    // The loop above switched sync off on its own LFOs, so this also relies on useType() handing
    // out a new one that starts synced.
    ASSERT_TRUE(lfo.isTempoSynced());
    lfo.getFrequencySlider().getParameter()->setValue(0.66f);
    // 2 x 8 / 48000 x 2^32 = 1431655.8, rounded up.
    EXPECT_EQ(lfo.updatePhaseIncrement(), 1431656u);
    EXPECT_EQ(lfo.updatePhaseIncrementForVoice(0), 2863312u);
}

TEST_F(LfoShapes, NewLfosCarryTheirKnobRightOfPhase)
{
    auto& saw = useType<SawModulator>(SawModulator::typeNumber);
    EXPECT_EQ(saw.getId(), "saw");
    EXPECT_EQ(saw.getName(), "Saw/Tri LFO");
    // The new knob starts exactly where the PHASE knob ends, with no gap.
    EXPECT_EQ(saw.getShapeSlider().getX(), saw.getPhaseSlider().getRight());
    EXPECT_FLOAT_EQ(saw.getShapeSlider().getParameter()->getDefaultValue(), 0.5f);
    EXPECT_EQ(saw.getShapeSlider().getParameter()->xmlKey, "SHAPE");
    EXPECT_NE(saw.getIcon(), nullptr);

    auto& square = useType<SquareModulator>(SquareModulator::typeNumber);
    EXPECT_EQ(square.getId(), "square");
    EXPECT_EQ(square.getName(), "Square LFO");
    EXPECT_EQ(square.getWidthSlider().getX(), square.getPhaseSlider().getRight());
    EXPECT_EQ(square.getWidthSlider().getParameter()->xmlKey, "WIDTH");
    EXPECT_TRUE(square.isTempoSynced());
    EXPECT_EQ(square.getFrequencySlider().getParameter()->getCurrentValueText(16), "1");
}

TEST_F(LfoShapes, RateAndDurationTextsAndTypedValues)
{
    auto& lfo = useType<ModulatorLFO>(SawModulator::typeNumber);
    // The texts and the division index belong to the concrete parameter type, so the slider's
    // parameter is cast to it first.
    auto* freq = dynamic_cast<QMParameterModulationFrequency*>(lfo.getFrequencySlider().getParameter());
    ASSERT_NE(freq, nullptr);
    lfo.setTempoSync(false);
    struct TextCase
    {
        float normalised;
        const char* text;
    };
    // The frequency follows the cube of the knob: 20 x 0.5^3 = 2.5 Hz and 20 x 0.1^3 = 0.020 Hz.
    // Typing goes the other way, so "2" gives the cube root of 2 / 20.
    for (const auto& c : std::initializer_list<TextCase>{
             {0.3688f, "1.00 Hz"}, {0.5f, "2.50 Hz"}, {1.0f, "20.0 Hz"}, {0.1f, "0.020 Hz"}})
        EXPECT_EQ(freq->getText(c.normalised, 32), c.text) << c.normalised;
    EXPECT_NEAR(freq->textToScaledValue("2"), std::cbrt(0.1f), 1.0e-6f);

    lfo.setTempoSync(true);
    // The same knob now picks a division by truncating 20 x value: 0.3688 gives 7, shown as "1".
    // 0.35f is slightly below 0.35, so its product stays just under 7 and falls to the entry
    // before, "2". Rounding that product to float first would make it 7 and change the text.
    for (const auto& c : std::initializer_list<TextCase>{
             {0.0f, "8"}, {0.3688f, "1"}, {0.35f, "2"}, {0.5f, "1/2"}, {1.0f, "1/16th"}})
        EXPECT_EQ(freq->getText(c.normalised, 32), c.text) << c.normalised;
    // A typed division must survive the truncation on the way back; a value a hair too low would
    // land on 12.
    EXPECT_EQ(freq->getDivisionIndex(freq->textToScaledValue("1/4")), 13);
}
