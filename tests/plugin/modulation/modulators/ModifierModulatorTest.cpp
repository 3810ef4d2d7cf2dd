// The Exponent and Logic Mix: their arithmetic on the input pins, mono and per voice, the EXPO texts, and
// their panels without AMP.
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ExponentModulator.h"
#include "modulation/modulators/LogicMixModulator.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/parameters/QMExpoParameter.h"

#include "plugin/modulation/modulators/ModulatorRowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// The empty subclass gives these tests a suite name of their own, so gtest builds the shared
// static processor before the first of them and destroys it after the last.
class Modifiers : public ModulatorRowFixture
{
};
} // namespace

// The knob maps in two straight pieces that meet at 0.5: below it the power is 0.5 + n, from it on
// 2n, so 0.25 gives 0.75 and 0.75 gives 1.5. The texts count knob travel from the centre, not the
// power: 0.4 lies 0.1 below it, a fifth of the half range, and reads 20% Log.
TEST(ExpoParameter, MapsAndTexts)
{
    QMExpoParameter p;
    EXPECT_EQ(p.xmlKey, "Expo");
    EXPECT_EQ(p.displayName, "Exponent");
    EXPECT_FLOAT_EQ(p.getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(p.getScaledValue(), 1.0f);
    const std::pair<float, float> maps[] = {
        {0.0f, 0.5f}, {0.25f, 0.75f}, {0.5f, 1.0f}, {0.75f, 1.5f}, {1.0f, 2.0f}};
    for (const auto& [n, s] : maps)
        EXPECT_FLOAT_EQ(p.convertFrom0to1(n), s) << n;
    const std::pair<float, const char*> texts[] = {
        {0.5f, "Linear"},     {0.75f, "50% Exp."},  {0.25f, "50% Log."}, {1.0f, "100% Exp."},
        {0.625f, "25% Exp."}, {0.375f, "25% Log."}, {0.4f, "20% Log."}};
    for (const auto& [n, t] : texts)
        EXPECT_EQ(p.getText(n, 100), t) << n;
    // Typed text runs the same scale backwards. A bare number is a signed percentage, so -30 gives
    // 0.5 - 30 / 200 = 0.35 and 20 gives 0.6.
    const std::pair<const char*, float> entries[] = {{"50% exp", 0.75f}, {"50% log", 0.25f}, {"linear", 0.5f},
                                                     {"Linear", 0.5f},   {"-30", 0.35f},     {"20", 0.6f}};
    for (const auto& [t, n] : entries)
    {
        p.setValueFromText(t);
        EXPECT_FLOAT_EQ(p.getValue(), n) << t;
    }
}

TEST_F(Modifiers, ExponentKeepsTheSignAndIsUnlimited)
{
    struct Case
    {
        float in, gain, power, out;
    };
    // The power acts on the magnitude and the sign is put back: -0.25 to the power 0.5 gives -0.5,
    // where a plain pow would give NaN. An input of 2 squared stays 4, so nothing is clamped.
    const Case cases[] = {{0.3f, 1.0f, 1.0f, 0.3f},    {-0.5f, 1.0f, 2.0f, -0.25f}, {0.25f, 1.0f, 0.5f, 0.5f},
                          {0.5f, -1.0f, 2.0f, -0.25f}, {0.0f, 1.0f, 0.5f, 0.0f},    {2.0f, 1.0f, 2.0f, 4.0f},
                          {-0.25f, 1.0f, 0.5f, -0.5f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ExponentModulator::shape(c.in, c.gain, c.power), c.out) << c.in << " " << c.power;

    auto& e = add<ExponentModulator>();
    EXPECT_EQ(e.getId(), "exponent");
    EXPECT_FALSE(e.amplitudeSlider->isVisible());
    EXPECT_FALSE(e.layoutControls.contains(e.amplitudeSlider.get()));
    EXPECT_EQ(e.getInput().getPin().getParameterXmlName(), "InValue");
    EXPECT_EQ(e.getWidth(), e.getExponentSlider().getRight() + 5);
    // setValue takes the knob position, so 1.0 means a power of 2 and the pin's -0.5 becomes
    // -0.25.
    e.getExponentSlider().getParameter()->setValue(1.0f);
    e.getInput().getPin().setValue(-0.5f);
    EXPECT_FLOAT_EQ(e.getNextValue(input), -0.25f);
    e.getInput().getPin().setValue(0.0f);
    EXPECT_FLOAT_EQ(e.getNextValue(input), 0.0f);
}

TEST_F(Modifiers, LogicMixOutputs)
{
    struct Case
    {
        float a, b;
        std::array<float, 5> out;
    };
    // The outputs in order are sum, difference, product, larger and smaller. Sum and difference
    // stop at 1, so 0.8 + 0.6 = 1.4 reads 1, while the product may pass it, as 3 x 2 = 6 shows.
    const Case cases[] = {{0.8f, 0.6f, {1.0f, 0.2f, 0.48f, 0.8f, 0.6f}},
                          {0.8f, -0.6f, {0.2f, 1.0f, -0.48f, 0.8f, -0.6f}},
                          {0.4f, 0.4f, {0.8f, 0.0f, 0.16f, 0.4f, 0.4f}},
                          {3.0f, 2.0f, {1.0f, 1.0f, 6.0f, 3.0f, 2.0f}},
                          {0.0f, -0.3f, {-0.3f, 0.3f, 0.0f, 0.0f, -0.3f}}};
    for (const auto& c : cases)
    {
        const auto out = LogicMixModulator::mix(c.a, c.b);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6f) << c.a << " " << c.b << " output " << i;
    }

    auto& mix = add<LogicMixModulator>();
    EXPECT_EQ(mix.getNumOutputs(), 5);
    EXPECT_EQ(mix.getOutputName(2), "X");
    EXPECT_EQ(mix.getFirstInput().getPin().getParameterXmlName(), "In1");
    EXPECT_EQ(mix.getSecondInput().getPin().getParameterXmlName(), "In2");
    EXPECT_EQ(mix.getWidth(), mix.getSecondGain().getRight() + 50);
    mix.getFirstInput().getPin().setValue(0.8f);
    mix.getSecondInput().getPin().setValue(0.6f);
    mix.getSecondGain().getParameter()->setValue(0.0f); // -1
    // With the second gain at -1 the inputs are 0.8 and -0.6. The returned value is not output 0,
    // which holds 0.2, so single outputs are read through getOutputValue after the call.
    EXPECT_FLOAT_EQ(mix.getNextValue(input), 0.8f);
    EXPECT_NEAR(mix.getOutputValue(0), 0.2f, 1e-6f);
    EXPECT_NEAR(mix.getOutputValue(1), 1.0f, 1e-6f);
    mix.getFirstInput().getPin().setVoiceValue(0.8f, 6);
    mix.getSecondInput().getPin().setVoiceValue(0.6f, 6);
    mix.getNextValueForVoice(input, 6);
    // The first index is the output and the second the voice: the product is 0.8 x -0.6.
    EXPECT_NEAR(mix.getGridValue(2, 6), -0.48f, 1e-6f);
    mix.getFirstInput().getPin().setValue(0.0f);
    mix.getSecondInput().getPin().setValue(0.0f);
}
