// The analyzers: the Comparator's hysteresis mono and per voice, the followers' step response, silence and
// measure choice, the processor's analysis switched by the row's followers, and the Scope's pass-through.
#include "gui/controls/QMRadioCombo.h"
#include "modulation/EffectIconButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ComparatorModulator.h"
#include "modulation/modulators/InputFollowerModulator.h"
#include "modulation/modulators/ScopeModulator.h"
#include "modulation/modulators/SpectralFollowerModulator.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMParameterComboBox.h"

#include "plugin/modulation/modulators/ModulatorRowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The fixture itself adds nothing; every test here works through ModulatorRowFixture. add() puts a
// modulator in the row, the shared `input` carries the analysis values a tick would receive, and
// the knobs are written as normalised values through their parameters.
class Analyzers : public ModulatorRowFixture
{
};
} // namespace

// compare() takes the on flag by reference and carries it from call to call, so each result
// depends on the steps before it. The static function is tested first, then the same band through
// the modulator's pin.
TEST_F(Analyzers, ComparatorHoldsUntilBelowTheHysteresisBand)
{
    struct Step
    {
        float in;
        float out;
    };
    // THRESH 0.5, HYSTER 0.2: on at 0.5, off below 0.4.
    const Step withBand[] = {{0.3f, 0}, {0.49f, 0}, {0.5f, 1},  {0.45f, 1},
                             {0.4f, 1}, {0.39f, 0}, {0.45f, 0}, {0.7f, 1}};
    // With no band the two thresholds meet: 0.49 switches off at once, where the table above would
    // have held it on.
    const Step withoutBand[] = {{0.5f, 1}, {0.49f, 0}, {0.6f, 1}, {0.2f, 0}};
    for (float h : {0.2f, 0.0f})
    {
        // The flag starts off for each table and is not reset between steps. That is why 0.45
        // reads 1 after 0.5 but 0 after 0.39.
        bool on = false;
        // The arrays differ in length and so in type; copying them into vectors gives the
        // conditional one common type.
        for (const auto& s : h > 0.0f ? std::vector<Step>(std::begin(withBand), std::end(withBand))
                                      : std::vector<Step>(std::begin(withoutBand), std::end(withoutBand)))
            EXPECT_FLOAT_EQ(ComparatorModulator::compare(on, s.in, 0.5f, h, 1.0f), s.out) << h << " " << s.in;
    }
    bool on = false;
    // The test for on is at-or-above, so input 0 passes threshold 0. The output is the amplitude
    // itself, sign included.
    EXPECT_FLOAT_EQ(ComparatorModulator::compare(on, 0.0f, 0.0f, 0.0f, -0.5f), -0.5f)
        << "THRESH 0, AMP negative";

    auto& c = add<ComparatorModulator>();
    EXPECT_EQ(c.getInput().getPin().getParameterXmlName(), "InTrigger");
    EXPECT_EQ(c.getWidth(), c.getHysteresisSlider().getRight() + 5);
    c.amplitudeSlider->getParameter()->setValue(1.0f);
    c.getThresholdSlider().getParameter()->setValue(0.5f);
    c.getHysteresisSlider().getParameter()->setValue(0.2f);
    auto& pin = c.getInput().getPin();
    // 0.6 switches the mono flag on; 0.45 then lies between 0.4 and 0.5, so the second tick must
    // hold it.
    pin.setValue(0.6f);
    EXPECT_FLOAT_EQ(c.getNextValue(input), 1.0f);
    pin.setValue(0.45f);
    EXPECT_FLOAT_EQ(c.getNextValue(input), 1.0f);
    // Per voice, separate flags inside the band.
    pin.setVoiceValue(0.6f, 1);
    // The result is dropped because this tick only serves to switch voice 1 on. Voice 2 never sees
    // a value at or above 0.5, so the same 0.45 must read 0 there.
    c.getNextValueForVoice(input, 1);
    pin.setVoiceValue(0.45f, 1);
    pin.setVoiceValue(0.45f, 2);
    if (!pin.isMono())
    {
        EXPECT_FLOAT_EQ(c.getNextValueForVoice(input, 1), 1.0f);
        EXPECT_FLOAT_EQ(c.getNextValueForVoice(input, 2), 0.0f);
    }
    pin.setValue(0.0f);
}

TEST_F(Analyzers, InputFollowerStepResponseAndSilence)
{
    auto& f = add<InputFollowerModulator>();
    EXPECT_EQ(f.getId(), "inputFollower");
    EXPECT_EQ(f.getName(), "Follower");
    EXPECT_EQ(f.getMonoPolyButton(), nullptr);
    f.amplitudeSlider->getParameter()->setValue(1.0f);
    f.refreshParameters();
    // The follower advances once every 8 samples, so its time is the 0.2 s divided by 8.
    EXPECT_FLOAT_EQ(f.getFollower().time, 0.2f / 8.0f);
    f.resetPhase();
    input.monoInput = 0.0f;
    // After the reset, silence reads as a small positive 1e-5 rather than 0.
    EXPECT_NEAR(f.getNextValue(input), 1.0e-5f, 1e-9f);

    // 0.2 s to 99 %: 0.2 x 48000 / 8 = 1200 ticks.
    f.refreshParameters();
    // The input is rectified and scaled by 10, so -0.5 settles towards +5.
    input.monoInput = -0.5f;
    float v = 0.0f;
    // 1199 ticks must stay under 99 % of 5, which is 4.95, and the next one reaches it. The lower
    // bound of 0.9899 leaves room for rounding.
    for (int i = 0; i < 1199; ++i)
        v = f.getNextValue(input);
    EXPECT_LT(v, 0.99f * 5.0f);
    v = f.getNextValue(input);
    EXPECT_GE(v, 0.9899f * 5.0f);
    EXPECT_LE(v, 5.0f);

    // With SMOOTH at 0 a single tick covers the whole step, here down from about 4.95 to 0.25 x 10
    // = 2.5.
    f.getSmoothSlider().getParameter()->setValue(0.0f);
    f.refreshParameters();
    input.monoInput = 0.25f;
    EXPECT_NEAR(f.getNextValue(input), 2.5f, 1e-4f);
    input.monoInput = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isfinite(f.getNextValue(input)));
    input.monoInput = 0.0f;
}

TEST_F(Analyzers, SpectralFollowerFollowsTheChosenMeasure)
{
    auto& f = add<SpectralFollowerModulator>();
    EXPECT_EQ(f.getMonoPolyButton(), nullptr);
    f.amplitudeSlider->getParameter()->setValue(1.0f);
    f.getSmoothSlider().getParameter()->setValue(0.0f);
    // Four different values, so the output alone tells which measure was followed: each is scaled
    // by 10, 0.1 giving 1.0 and 0.4 giving 4.0.
    input.centroid = 0.1f;
    input.centroidLevel = 0.2f;
    input.flatness = 0.3f;
    input.flatnessLevel = 0.4f;
    auto* mode = f.getAnalysisModeCombo().getParameter();
    const float expected[] = {1.0f, 2.0f, 3.0f, 4.0f};
    for (int m = 0; m < 4; ++m)
    {
        // Four choices spread over 0 to 1 lie a third apart, so choice 2 is written as 0.667.
        mode->setValue((float)m / 3.0f);
        f.refreshParameters();
        EXPECT_EQ(f.getFollowedMeasure(), m);
        EXPECT_NEAR(f.getNextValue(input), expected[m], 1e-4f) << m;
    }
    // The loop leaves the mode at 3, so reading 0 afterwards must come from the reset.
    f.resetToDefaults();
    EXPECT_EQ(f.getAnalysisMode(), 0);
}

TEST_F(Analyzers, TheProcessorMeasuresOnlyWhatAFollowerNeeds)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    // processBlock() works in place, so the buffer is cleared again before each block. The measure
    // flags are read only after a block has run.
    const auto run = [&]
    {
        buffer.clear();
        processor->processBlock(buffer, midi);
    };
    run();
    EXPECT_FALSE(processor->measureCentroid);
    EXPECT_FALSE(processor->measureFlatness);
    // A new follower starts on choice 0, a centroid measure, so flatness stays off.
    auto& f = add<SpectralFollowerModulator>();
    run();
    EXPECT_TRUE(processor->measureCentroid);
    EXPECT_FALSE(processor->measureFlatness);
    auto* mode = f.getAnalysisModeCombo().getParameter();
    // The last choice is a flatness measure. One block must switch the new flag on and the old one
    // off.
    mode->setValue(1.0f);
    run();
    EXPECT_FALSE(processor->measureCentroid);
    EXPECT_TRUE(processor->measureFlatness);
}

TEST_F(Analyzers, ScopePassesItsInputsOnAndFillsItsRing)
{
    auto& s = add<ScopeModulator>();
    EXPECT_EQ(s.getNumOutputs(), 2);
    EXPECT_EQ(s.getOutputName(0), "X");
    EXPECT_EQ(s.getXInput().getPin().getParameterXmlName(), "XTrigger");
    EXPECT_EQ(s.getYInput().getPin().getParameterXmlName(), "YTrigger");
    // The knob is hidden and held at full, so it cannot scale the signals passed through.
    EXPECT_FALSE(s.amplitudeSlider->isVisible());
    EXPECT_FLOAT_EQ(s.amplitudeSlider->getParameter()->getValue(), 1.0f);
    EXPECT_EQ(s.getWidth(), s.getDisplay().getRight() + 30);
    s.getXInput().getPin().setValue(0.3f);
    s.getYInput().getPin().setValue(-2.0f);
    // The return value is the constant 1; the two signals leave through getOutputValue(). -2 comes
    // out as it went in, so the inputs are not clamped.
    EXPECT_FLOAT_EQ(s.getNextValue(input), 1.0f);
    EXPECT_FLOAT_EQ(s.getOutputValue(0), 0.3f);
    EXPECT_FLOAT_EQ(s.getOutputValue(1), -2.0f);
    s.getNextValueForVoice(input, 4);
    EXPECT_FLOAT_EQ(s.getGridValue(0, 4), 0.0f) << "only mono values";
    s.getXYModeButton().getParameter()->setValue(1.0f);
    s.refreshParameters();
    const auto& display = s.getDisplay();
    // The ring gains one point per refreshParameters(), not per tick: one refresh so far gives
    // index 1, and the second, with no tick between, gives 2.
    EXPECT_EQ(display.getWriteIndex(), 1);
    EXPECT_FLOAT_EQ((float)display.getHistoryX(0), 0.3f);
    EXPECT_FLOAT_EQ((float)display.getHistoryY(0), -2.0f);
    EXPECT_TRUE(display.isXYMode());
    s.getXYModeButton().getParameter()->setValue(0.0f);
    s.refreshParameters();
    EXPECT_FALSE(display.isXYMode()) << "the button, not the display's own start, sets the mode";
    EXPECT_EQ(display.getWriteIndex(), 2);
    s.getXInput().getPin().setValue(0.0f);
    s.getYInput().getPin().setValue(0.0f);
}
