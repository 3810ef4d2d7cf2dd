// Random sources, the Comparator and the modifiers through the real VST3 module: each frame is set up and
// cabled by the state, stepped by a free clock or fed by a Step Sequencer, and its output is read back step
// by step from the level a cable to "OutGain" gives a steady sine. A Lightpad without a device comes back
// with the state and adds nothing.
#include "HostModulatorFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zezi::e2e
{
namespace
{
constexpr double stepsPerSecond = 4.0;
constexpr double slot = 1.0 / stepsPerSecond;
constexpr int sourceFrame = 3;
constexpr int testFrame = 4;

class HostModulatorValues : public HostModulatorFixture
{
protected:
    // The render every other one is read against: no cable, "OutGain" at unity.
    juce::AudioBuffer<float> unityRender(int slots)
    {
        auto state = sineState();
        state.setAttribute("OutGain", unityGain);
        return render(state, slots * slot);
    }
    // The source frame as a Step Sequencer playing `values` forward, one per slot.
    static void stepSource(juce::XmlElement& state, const juce::String& values, int length)
    {
        auto& step = putFrame(state, sourceFrame, "step");
        freeRunning(step, stepsPerSecond);
        slider(step, "SLEW", 0.0);
        sequence(step, values, 1, length);
    }
    // A monophonic frame of `type` fed by the source through its input pin `pin`.
    static juce::XmlElement& fedFrame(juce::XmlElement& state, const char* type, const juce::String& values,
                                      int length, const char* pin)
    {
        stepSource(state, values, length);
        auto& frame = putFrame(state, testFrame, type);
        button(frame, "M", 1.0);
        cableToInput(state, sourceFrame, 0, testFrame, pin);
        return frame;
    }
    // The output of `frame` read from a render with it cabled to "OutGain" at `base`.
    std::vector<double> readBack(juce::XmlElement state, int output, double base, int slots,
                                 const juce::AudioBuffer<float>& unity)
    {
        state.setAttribute("OutGain", base);
        cableToOutGain(state, testFrame, output);
        const auto audio = render(state, slots * slot);
        EXPECT_TRUE(allFinite(audio));
        return valuesPerSlot(audio, unity, slot, slots, base);
    }
    static void expectValues(const std::vector<double>& got, const std::vector<double>& expected,
                             double tolerance)
    {
        ASSERT_GE(got.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(got[k], expected[k], tolerance) << "step " << k;
    }
};
} // namespace

TEST_F(HostModulatorValues, ChaosAtZeroStepsThroughTheLogisticMapInBothSwitchPositions)
{
    constexpr int slots = 5;
    const auto unity = unityRender(slots);
    std::vector<double> expected{0.72};
    while ((int)expected.size() < slots)
        expected.push_back(3.0 * expected.back() * (1.0 - expected.back()));
    for (double bipolar : {0.0, 1.0})
    {
        SCOPED_TRACE(bipolar);
        auto state = sineState();
        auto& chaos = putFrame(state, testFrame, "chaos");
        freeRunning(chaos, stepsPerSecond);
        button(chaos, "B", bipolar);
        slider(chaos, "Chaos", 0.0);
        slider(chaos, "SLEW", 0.0);
        // 0.72, 0.6048, 0.7171, ...
        expectValues(readBack(state, 0, 0.0, slots, unity), expected, 0.004);
    }
}

TEST_F(HostModulatorValues, LoopingRandomAtZeroLoopsItsSteps)
{
    // Drawn values lie within 0.02 of each other now and then: draw the same ones in every run.
    ASSERT_TRUE(reloadSeeded(5)) << "the module exports no seed sequence to restart";
    constexpr int slots = 13;
    const auto unity = unityRender(slots);
    for (int steps : {4, 3})
    {
        SCOPED_TRACE(steps);
        auto state = sineState();
        auto& looping = putFrame(state, testFrame, "loopingrandom");
        freeRunning(looping, stepsPerSecond);
        slider(looping, "RANDOM", 0.0);
        slider(looping, "SLEW", 0.0);
        slider(looping, "STEPS", (steps - 1) / 31.0);
        const auto values = readBack(state, 0, 0.0, slots, unity);
        for (size_t k = 0; k + (size_t)steps < values.size(); ++k)
        {
            EXPECT_NEAR(values[k + (size_t)steps], values[k], 0.003) << "step " << k;
            EXPECT_GE(values[k], -0.003);
            EXPECT_LT(values[k], 1.003);
        }
        // The loop holds `steps` drawn values, not one repeated.
        const auto [low, high] = std::minmax_element(values.begin(), values.begin() + steps);
        EXPECT_GT(*high - *low, 0.02);
    }
}

TEST_F(HostModulatorValues, ComparatorHoldsDownToTheHysteresisBand)
{
    struct Case
    {
        double hysteresis;
        std::vector<double> gate;
    };
    // THRESH 0.5: on from 0.5, and with HYSTER 0.2 off only below (1 - 0.2) x 0.5 = 0.4.
    const juce::String input = "0.3, 0.55, 0.45, 0.42, 0.38, 0.45, 0.5, 0.41";
    const Case cases[] = {{0.2, {0, 1, 1, 1, 0, 0, 1, 1}}, {0.0, {0, 1, 0, 0, 0, 0, 1, 0}}};
    constexpr int slots = 8;
    const auto unity = unityRender(slots);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hysteresis);
        auto state = sineState();
        auto& comparator = fedFrame(state, "comparator", input, slots, "InTrigger");
        slider(comparator, "AMP", 1.0);
        slider(comparator, "Threshold", 0.5);
        slider(comparator, "Hysteresis", c.hysteresis);
        expectValues(readBack(state, 0, 0.0, slots, unity), c.gate, 0.01);
    }
}

TEST_F(HostModulatorValues, ExponentShapesItsInputKeepingTheSign)
{
    struct Case
    {
        const char* what;
        double gain, expo;
        std::vector<double> out;
    };
    // Inputs 0.25, 0.5, 0.09, 0.36; GAIN and EXPO as normalised knob values.
    const Case cases[] = {
        {"linear", 1.0, 0.5, {0.25, 0.5, 0.09, 0.36}},
        {"square", 1.0, 1.0, {0.0625, 0.25, 0.0081, 0.1296}},
        {"square root", 1.0, 0.0, {0.5, std::sqrt(0.5), 0.3, 0.6}},
        {"inverted square", 0.0, 1.0, {-0.0625, -0.25, -0.0081, -0.1296}},
        {"half gain", 0.75, 0.5, {0.125, 0.25, 0.045, 0.18}},
    };
    constexpr int slots = 4;
    // Room on both sides of the base for -0.25 .. 0.71.
    constexpr double base = 0.28;
    const auto unity = unityRender(slots);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto state = sineState();
        auto& exponent = fedFrame(state, "exponent", "0.25, 0.5, 0.09, 0.36", slots, "InValue");
        slider(exponent, "AMP", 1.0);
        slider(exponent, "Gain", c.gain);
        slider(exponent, "Expo", c.expo);
        expectValues(readBack(state, 0, base, slots, unity), c.out, 0.004);
    }
}

TEST_F(HostModulatorValues, LogicMixOutputsAreTheLimitedSumAndDifferenceProductAndExtremes)
{
    constexpr int secondSource = 5;
    struct Case
    {
        const char* what;
        int output;
        double gain2;
        std::vector<double> out;
    };
    // Input 1 steps 0.8, 0.6, 0.3; input 2 steps 0.6, 0.8, 0.3; GAIN 2 normalised (0 is -1).
    const Case cases[] = {
        {"+", 0, 1.0, {1.0, 1.0, 0.6}},          {"-", 1, 1.0, {0.2, -0.2, 0.0}},
        {"X", 2, 1.0, {0.48, 0.48, 0.09}},       {">", 3, 1.0, {0.8, 0.8, 0.3}},
        {"<", 4, 1.0, {0.6, 0.6, 0.3}},          {"+ inverted", 0, 0.0, {0.2, -0.2, 0.0}},
        {"- inverted", 1, 0.0, {1.0, 1.0, 0.6}}, {"< inverted", 4, 0.0, {-0.6, -0.8, -0.3}},
    };
    constexpr int slots = 3;
    // The outputs reach "OutGain" at depth 0.4 around 0.45: -1.1 .. 1.4 stay inside its range, so a sum
    // left unlimited would show.
    constexpr double depth = 0.4, base = 0.45;
    const auto unity = unityRender(slots);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto state = sineState();
        auto& mix = fedFrame(state, "logicMix", "0.8, 0.6, 0.3", slots, "In1");
        slider(mix, "Gain1", 1.0);
        slider(mix, "Gain2", c.gain2);
        setOutputs(mix, 5, depth);
        auto& second = putFrame(state, secondSource, "step");
        freeRunning(second, stepsPerSecond);
        sequence(second, "0.6, 0.8, 0.3", 1, slots);
        cableToInput(state, secondSource, 0, testFrame, "In2");
        auto values = readBack(state, c.output, base, slots, unity);
        for (auto& v : values)
            v /= depth;
        expectValues(values, c.out, 0.01);
    }
}
TEST_F(HostModulatorValues, ALightpadWithoutADeviceComesBackWithTheStateAndAddsNothing)
{
    constexpr int slots = 3;
    const auto unity = unityRender(slots);
    auto state = sineState();
    auto& pad = putFrame(state, testFrame, "lightpad");
    slider(pad, "AMP", 0.8);
    setOutputs(pad, 4, 1.0);
    // "On" here and X by the read-back: any value the release build's empty backend let through would move
    // the gain.
    cableToOutGain(state, testFrame, 3);
    const auto values = readBack(state, 0, 0.5, slots, unity);
    expectValues(values, std::vector<double>(slots, 0.0), 0.002);

    cableToOutGain(state, testFrame, 0);
    auto back = loadState(state);
    ASSERT_NE(back, nullptr);
    auto* frame = frameElement(*back, testFrame);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getStringAttribute("type"), "lightpad");
    auto* amp = frame->getChildByName("sliders")->getChildByAttribute("name", "AMP");
    ASSERT_NE(amp, nullptr);
    EXPECT_NEAR(amp->getDoubleAttribute("value"), 0.8, 1.0e-6);
    EXPECT_EQ(frame->getChildByName("outputs")->getNumChildElements(), 4);
    EXPECT_EQ(back->getChildByName("modulation")->getChildByName("connections")->getNumChildElements(), 2);
}

} // namespace zezi::e2e
