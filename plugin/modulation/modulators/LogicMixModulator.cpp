/*
 * Multiplies two input pins by their modulated gains and turns the pair into five outputs, in one
 * mono row and one row per voice. Both audio entry points form the gained values a and b and hand
 * them to write(), which fills the row from mix() and keeps a as the main value. The constructor
 * creates the pins and gain knobs that these entry points dereference, so they stay in place until
 * the destructor.
 */
#include "modulation/modulators/LogicMixModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulatorLFO.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMColourScheme.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
constexpr float iconStroke = 4.5f;
constexpr float iconSquare = 44.0f;

const char* const gain1Help = "Set the gain of the first input into the mixer.";
const char* const gain2Help = "Set the gain of the second input into the mixer.";
const char* const modulatorHelp =
    "Logic Mix: This modulator provides arithmetic combinations of two modulation inputs. It provides the "
    "sum, difference, and multiplication of the two signals. Additionally, > and < outputs will provide "
    "which "
    "input is the loudest or quietest of the two.";
// Entry i names the value mix() returns at index i, so a reorder here needs the same reorder
// there.
const std::array<const char*, LogicMixModulator::numMixOutputs> outputLabels{"+", "-", "X", ">", "<"};
} // namespace

LogicMixModulator::LogicMixModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    ModulatorPanelKit::hideAmplitude(*this);
    in1 = ModulatorPanelKit::makeInputPin(this, "In1", "1", "Input 1", ModulatorLFO::triggerX);
    in2 = ModulatorPanelKit::makeInputPin(this, "In2", "2", "Input 2", secondInputX);
    gain1 = ModulatorPanelKit::makeKnob("GAIN 1", new QMParameterPercentBipolar("Gain 1", 1.0f, "Gain1"),
                                        this, m, gain1Help);
    gain2 = ModulatorPanelKit::makeKnob("GAIN 2", new QMParameterPercentBipolar("Gain 2", 1.0f, "Gain2"),
                                        this, m, gain2Help);
    gain1->knob->setDisplayFlag(true);
    gain2->knob->setDisplayFlag(true);
    ModulatorPanelKit::endPanelAfter(*this, *gain2, panelEndMargin);

    setNumOutputSlots(numMixOutputs);
    for (size_t i = 0; i < outputLabels.size(); ++i)
        outputNames[i] = outputLabels[i];
    id = "logicMix";
    name = "Logic Mix";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::logicMixIcon);
    // Comes after the pins are made: applyColours() skips null pins, so an earlier call would
    // leave them uncoloured.
    applyColours();
}

LogicMixModulator::~LogicMixModulator()
{
    gain2.reset();
    gain1.reset();
    in2.reset();
    in1.reset();
}

// Only the sum and the difference are limited. With a = 0.8 and b = 0.5 the sum 1.3 becomes 1,
// followed by 0.3, 0.4, 0.8 and 0.5. When a equals b, the last two outputs are the same.
std::array<float, LogicMixModulator::numMixOutputs> LogicMixModulator::mix(float a, float b) noexcept
{
    return {juce::jlimit(-1.0f, 1.0f, a + b), juce::jlimit(-1.0f, 1.0f, a - b), a * b, a > b ? a : b,
            a > b ? b : a};
}

// The row needs room for numMixOutputs floats. The mono and voice paths share the one value field,
// so it holds a from whichever call came last.
float LogicMixModulator::write(float a, float b, float* row) noexcept
{
    const auto outputs = mix(a, b);
    for (size_t i = 0; i < outputs.size(); ++i)
        row[i] = outputs[i];
    value = a;
    return value;
}

float LogicMixModulator::getNextValue(QMVoiceRecord&)
{
    return write(gain1->getParameter()->getModulatedValue() * in1->getPin().getValue(),
                 gain2->getParameter()->getModulatedValue() * in2->getPin().getValue(), outputValues.data());
}

float LogicMixModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    // Keeps the row index in range: voice -1 uses row 0, and numVoices uses the last row.
    const int v = juce::jlimit(0, numVoices - 1, voice);
    return write(gain1->getParameter()->getModulatedValueForVoice(v) * in1->getPin().getValueForVoice(v),
                 gain2->getParameter()->getModulatedValueForVoice(v) * in2->getPin().getValueForVoice(v),
                 voiceOutputValues[(size_t)v].data());
}

void LogicMixModulator::applyColours()
{
    Modulator::applyColours();
    const auto* scheme = getManager().colourScheme;
    const auto colour = scheme != nullptr ? scheme->pinColour() : juce::Colours::white;
    for (auto* input : {in1.get(), in2.get()})
        if (input != nullptr)
            input->setColour(colour);
}

juce::Image LogicMixModulator::createIcon(juce::Colour colour)
{
    return drawSquares(colour);
}

juce::Image LogicMixModulator::drawSquares(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, iconSize, iconSize, true);
    juce::Graphics g(image);
    g.setColour(colour);
    // The first two squares meet at x = 47 (3 + 44), and the third, from 25 to 69 both ways,
    // overlaps both. The right edge ends at 91, inside the 100 pixel image.
    for (auto [x, y] : {std::pair{3.0f, 3.0f}, std::pair{47.0f, 3.0f}, std::pair{25.0f, 25.0f}})
        g.drawRect(x, y, iconSquare, iconSquare, iconStroke);
    return image;
}
