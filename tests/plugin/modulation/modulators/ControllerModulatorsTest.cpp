// Meta, MPE In and the XY Pad: the knob's value with its modulation, the pad's outputs from the puck and
// the inputs (clamped, non-finite refused), per voice, and the puck through the saved element.
#include "ModulatorTypeFixture.h"

#include "gui/QMXYPad.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/MPEModulator.h"
#include "modulation/modulators/MetaModulator.h"
#include "modulation/modulators/XYModulator.h"

#include <cmath>
#include <limits>

namespace
{
// Tests fetch a modulator with useType(), set its knobs, pins or puck, refresh it where its
// position must be taken over, and then tick it with the shared `input`.
class ControllerModulators : public ModulatorTypeFixture
{
protected:
    // A sum of `value` into a modulator's amplitude pin, as a cable from another frame would give.
    static void feedAmplitude(Modulator& m, float value)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // would carry on with an unfed pin.
        auto* pin = m.amplitudeSlider->getPin();
        ASSERT_NE(pin, nullptr);
        pin->setValue(value);
    }
};
} // namespace

TEST_F(ControllerModulators, MetaAndMpeSendTheirKnobWithItsModulation)
{
    struct Case
    {
        float knob, input, expected;
    };
    // The input is added to the normalised knob before the sum is mapped to -1..1. Knob 0.5 with
    // input 0.25 makes 0.75, and 2 x 0.75 - 1 = 0.5. The sum is clamped first: 0.75 + 0.5 counts
    // as 1 and gives 1, not 1.5.
    const Case cases[] = {{0.5f, 0.0f, 0.0f},
                          {1.0f, 0.0f, 1.0f},
                          {0.0f, 0.0f, -1.0f},
                          {0.75f, 0.5f, 1.0f},
                          {0.5f, 0.25f, 0.5f}};
    // The MPE type is fetched through MetaModulator too, so one table covers both.
    for (int type : {MetaModulator::typeNumber, MPEModulator::typeNumber})
    {
        auto& m = useType<MetaModulator>(type);
        EXPECT_EQ(m.getNumOutputs(), 0);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << m.getId() << " knob " << c.knob << " input " << c.input);
            m.amplitudeSlider->getParameter()->setValue(c.knob);
            feedAmplitude(m, c.input);
            EXPECT_NEAR(m.getNextValue(input), c.expected, 1.0e-6f);
        }
        // The pin is brought back to zero before the next type is put in place.
        feedAmplitude(m, 0.0f);
    }
    EXPECT_EQ(useType<MetaModulator>(MetaModulator::typeNumber).getName(), "Meta");
    auto& mpe = useType<MPEModulator>(MPEModulator::typeNumber);
    EXPECT_EQ(mpe.getId(), "mpe");
    EXPECT_EQ(mpe.getName(), "MPE In");
}

TEST_F(ControllerModulators, XyOutputsFollowThePuckAndTheInputs)
{
    auto& xy = useType<XYModulator>(XYModulator::typeNumber);
    EXPECT_EQ(xy.getNumOutputs(), 2);
    EXPECT_EQ(xy.getOutputName(0), "X");
    EXPECT_EQ(xy.getOutputName(1), "Y");
    xy.amplitudeSlider->getParameter()->setValue(1.0f);

    struct Case
    {
        const char* what;
        float puckX, puckY, inX, inY, outX, outY;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Puck coordinates grow right and down, while the Y output grows upwards: outX = clamp(puckX +
    // inX) and outY = 1 - clamp(puckY + inY). For the fourth row 0.25 + 0.5 = 0.75, so Y reads
    // 0.25. In the last row the inputs drop out and Y is 1 - 0.6 = 0.4.
    const Case cases[] = {
        {"top left", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f},
        {"bottom right", 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
        {"x input clamps", 0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.5f},
        {"positive y moves down", 0.5f, 0.25f, 0.0f, 0.5f, 0.5f, 0.25f},
        {"both past the corner", 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.0f},
        {"non-finite inputs move nothing", 0.3f, 0.6f, nan, inf, 0.3f, 0.4f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        xy.getPad().setOffset(c.puckX, c.puckY);
        xy.getXInput().getPin().setValue(c.inX);
        xy.getYInput().getPin().setValue(c.inY);
        // The refresh comes before the tick in each case, so the outputs are read with the new
        // puck and pins taken over. The tick's own return value is not needed.
        xy.refreshParameters();
        xy.getNextValue(input);
        EXPECT_NEAR(xy.getOutputValue(0), c.outX, 1.0e-6f);
        EXPECT_NEAR(xy.getOutputValue(1), c.outY, 1.0e-6f);
    }
    xy.getXInput().getPin().setValue(0.0f);
    xy.getYInput().getPin().setValue(0.0f);

    // Half the amplitude halves both outputs.
    xy.amplitudeSlider->getParameter()->setValue(0.75f);
    xy.getPad().setOffset(1.0f, 0.0f);
    xy.refreshParameters();
    xy.getNextValue(input);
    EXPECT_NEAR(xy.getOutputValue(0), 0.5f, 1.0e-6f);
    EXPECT_NEAR(xy.getOutputValue(1), 0.5f, 1.0e-6f);
}

TEST_F(ControllerModulators, XyPerVoiceUsesEachVoicesInput)
{
    auto& xy = useType<XYModulator>(XYModulator::typeNumber);
    xy.amplitudeSlider->getParameter()->setValue(1.0f);
    xy.getPad().setOffset(0.25f, 0.0f);
    auto& pin = xy.getXInput().getPin();
    // The mono sum and voice 1's sum differ on purpose, so a voice that read the mono value by
    // mistake would show 0.75 instead of 0.25.
    pin.setValue(0.5f);
    pin.setVoiceValue(0.0f, 1);
    pin.setVoiceValue(0.5f, 2);
    for (int v : {1, 2})
    {
        xy.refreshParametersForVoice(v);
        xy.getNextValueForVoice(input, v);
    }
    // The mono pass runs after the voices, so the grid checks below also show that it leaves the
    // voices' values alone.
    xy.refreshParameters();
    xy.getNextValue(input);
    // getGridValue() takes the output first, then the voice. Voice 1 gives 0.25 + 0 and voice 2
    // gives 0.25 + 0.5; output 1 is 1 because the puck sits at the top with no Y input.
    EXPECT_NEAR(xy.getGridValue(0, 1), 0.25f, 1.0e-6f);
    EXPECT_NEAR(xy.getGridValue(0, 2), 0.75f, 1.0e-6f);
    EXPECT_NEAR(xy.getGridValue(1, 2), 1.0f, 1.0e-6f);
    EXPECT_NEAR(xy.getOutputValue(0), 0.75f, 1.0e-6f) << "the mono value takes the mono sum";
    pin.setValue(0.0f);
}

TEST_F(ControllerModulators, XyPuckRoundTripsAndBadCoordinatesReadAsEdges)
{
    auto& xy = useType<XYModulator>(XYModulator::typeNumber);
    xy.getPad().setOffset(0.3f, 0.8f);
    juce::XmlElement saved("mod");
    xy.writeToXml(saved);
    EXPECT_NEAR(saved.getDoubleAttribute("x"), 0.3, 1.0e-6);
    EXPECT_NEAR(saved.getDoubleAttribute("y"), 0.8, 1.0e-6);

    struct Case
    {
        const char* x;
        const char* y;
        float puckX, puckY;
    };
    // Finite values are clamped to 0..1, so -4 becomes 0 and 7 becomes 1. Infinity reads as 0, not
    // 1, so it is not simply clamped. Text without a number and missing attributes read as 0 as
    // well.
    const Case cases[] = {{"0.3", "0.8", 0.3f, 0.8f},
                          {"nan", "inf", 0.0f, 0.0f},
                          {"-4", "7", 0.0f, 1.0f},
                          {"abc", "", 0.0f, 0.0f},
                          {nullptr, nullptr, 0.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x != nullptr ? c.x : "absent");
        // A copy of the saved element keeps the rest of the modulator's state valid; only x and y
        // vary between cases.
        juce::XmlElement element(saved);
        element.removeAttribute("x");
        element.removeAttribute("y");
        if (c.x != nullptr)
        {
            element.setAttribute("x", c.x);
            element.setAttribute("y", c.y);
        }
        // The puck starts in the middle each time, so an expected 0 must come from the read and
        // not from a puck left untouched.
        xy.getPad().setOffset(0.5f, 0.5f);
        xy.readFromXml(element);
        EXPECT_NEAR(xy.getPad().getOffsetX(), c.puckX, 1.0e-6f);
        EXPECT_NEAR(xy.getPad().getOffsetY(), c.puckY, 1.0e-6f);
    }
}

TEST_F(ControllerModulators, XyResetAndRandomizeReachTheOutputsAtTheNextTick)
{
    auto& xy = useType<XYModulator>(XYModulator::typeNumber);
    // A fixed seed makes the draws repeatable, so they can be compared with a second generator
    // started alike.
    xy.getPad().getRandom().seed(12345u);
    xy.randomize();
    const float x = xy.getPad().getOffsetX();
    const float y = xy.getPad().getOffsetY();
    EXPECT_GE(x, 0.0f);
    EXPECT_LT(x, 1.0f);
    EXPECT_NE(x, y);
    // Two draws of the generator: state x 2891336453, top 23 bits as [1, 2) less 1.
    gam::RNGMulCon reference(12345u);
    // The order matters: x is the first draw and y the second. Swapping them in randomize() would
    // fail here.
    EXPECT_FLOAT_EQ(x, reference.uniform());
    EXPECT_FLOAT_EQ(y, reference.uniform());
    // randomize() moves the puck at once, but the pad's output follows through the row's ticks.
    // The check holds that it arrives within eight of them.
    for (int i = 0; i < 8; ++i)
        row().tickModulation(input);
    EXPECT_NEAR(xy.getPad().getOutputX(), x, 1.0e-6f);

    xy.resetToDefaults();
    EXPECT_EQ(xy.getPad().getOffsetX(), 0.0f);
    for (int i = 0; i < 8; ++i)
        row().tickModulation(input);
    EXPECT_EQ(xy.getPad().getOutputX(), 0.0f);
    // The reset puts the puck at the top left, so the inverted Y reads 1 - 0 = 1.
    EXPECT_EQ(xy.getPad().getOutputInvertedY(), 1.0f);
}

TEST_F(ControllerModulators, XyPanelPlacesPadAfterTheKnob)
{
    auto& xy = useType<XYModulator>(XYModulator::typeNumber);
    EXPECT_EQ(xy.getXInput().getPin().getParameterXmlName(), "XTrigger");
    EXPECT_EQ(xy.getYInput().getPin().getParameterXmlName(), "YTrigger");
    EXPECT_EQ(xy.getPad().getWidth(), QMXYPad::padSize);
    EXPECT_EQ(xy.getPad().getHeight(), QMXYPad::padSize);
    // The row layout keeps the order X input, Y input, knob, pad.
    EXPECT_LT(xy.getXInput().getX(), xy.getYInput().getX());
    // Edges may touch but not overlap.
    EXPECT_LE(xy.getYInput().getRight(), xy.amplitudeSlider->getX());
    EXPECT_GE(xy.getPad().getX(), xy.amplitudeSlider->getRight());
    EXPECT_GE(xy.getWidth(), xy.getPad().getRight());
    // Minimising must hide the pad as well, and restoring must bring it back.
    xy.setMinimised(true, false);
    EXPECT_FALSE(xy.getPad().isVisible());
    xy.setMinimised(false, false);
    EXPECT_TRUE(xy.getPad().isVisible());
}
