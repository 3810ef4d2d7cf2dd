/*
 * Turns the position of a puck on a pad into two outputs scaled by AMP. The message thread sets
 * the puck's offset; refreshes feed the X and Y input pins to the pad, and the value methods read
 * the resulting mono or per-voice position. Resetting and randomizing change the offset first and
 * then post a request, so that the derived position is updated on the audio side. The offset is
 * what gets saved, not the modulated position.
 */
#include "modulation/modulators/XYModulator.h"

#include "gui/QMXYPad.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/PinComponent.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/RingIcon.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int numRings = 3;

const char* const xyHelp =
    "XY Pad: This modulator provides a useful widget for controlling two outputs at once "
    "with a mouse.";
const char* const xHelp =
    "X: When a modulation signal is present, it will be added to the current X position of the XY puck.";
const char* const yHelp =
    "Y: When a modulation signal is present, it will be added to the current Y position of the XY puck.";

// A white disc with a cross-hair and a puck.
const char* const iconSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 44 44">)"
    R"(<circle cx="22" cy="22" r="21" fill="#ffffff"/>)"
    R"(<path d="M22 8 L22 36 M8 22 L36 22" stroke="#000000" stroke-width="2"/>)"
    R"(<circle cx="29" cy="15" r="5" fill="none" stroke="#000000" stroke-width="2.5"/>)"
    R"(</svg>)";

// A saved coordinate: absent, unreadable or not finite reads 0; the rest is clamped to the pad.
float readCoordinate(const juce::XmlElement& element, const char* name)
{
    const double v = element.getDoubleAttribute(name, 0.0);
    return std::isfinite(v) ? (float)juce::jlimit(0.0, 1.0, v) : 0.0f;
}
} // namespace

XYModulator::XYModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    // Both inputs are used for their pin values, which the refresh methods read; this class never
    // checks them for trigger events.
    xInput = std::make_unique<Trigger>(this, "XTrigger", true);
    xInput->setLabelText("X");
    xInput->setTooltip(TRANS(xHelp));
    xInput->setTopLeftPosition(xInputX, inputY);
    addAndMakeVisible(*xInput);

    yInput = std::make_unique<Trigger>(this, "YTrigger", true);
    yInput->setLabelText("Y");
    yInput->setTooltip(TRANS(yHelp));
    yInput->setTopLeftPosition(yInputX, inputY);
    addAndMakeVisible(*yInput);

    // The layout runs from left to right, each control placed from its neighbour's right edge:
    // inputs, AMP knob, pad. The panel's width is then taken from the pad, so moving one control
    // shifts those after it.
    amplitudeSlider->setTopLeftPosition(yInput->getRight(), knobY);

    id = "xyMod";
    name = "XY Pad";
    helpText = TRANS(xyHelp);
    setNumOutputSlots(numOutputs);
    outputNames[0] = "X";
    outputNames[1] = "Y";

    pad = std::make_unique<QMXYPad>(m);
    pad->setBounds(amplitudeSlider->getRight() + padGap, amplitudeSlider->getY() + padDrop, QMXYPad::padSize,
                   QMXYPad::padSize);
    addAndMakeVisible(*pad);
    // The list keeps a plain pointer, which the destructor has to take out again.
    layoutControls.add(pad.get());
    setSize(pad->getRight() + rightMargin, getHeight());
    setMinimised(false, true);

    icon = juce::Drawable::createFromImageData(iconSvg, std::strlen(iconSvg));
    applyColours();
}

XYModulator::~XYModulator()
{
    // Removed from the list before the pad is destroyed, so that the list never holds a dangling
    // pointer.
    layoutControls.removeFirstMatchingValue(pad.get());
    pad.reset();
}

// --- audio thread ----------------------------------------------------------------------------------------

float XYModulator::getNextValue(QMVoiceRecord&)
{
    // AMP is read once so that both outputs use the same factor: with AMP 0.5 and X at 0.8, the
    // first output is 0.4. Y is taken inverted. The returned value is AMP itself, as the positions
    // are found in the output slots alone.
    const float a = amplitudeSlider->getParameter()->getModulatedValue();
    outputValues[0] = a * pad->getOutputX();
    outputValues[1] = a * pad->getOutputInvertedY();
    return value = a;
}

float XYModulator::getNextValueForVoice(QMVoiceRecord&, int voice)
{
    // The voice number is clamped because it indexes the output rows and is passed to the pad.
    const int v = juce::jlimit(0, numVoices - 1, voice);
    const float a = amplitudeSlider->getParameter()->getModulatedValueForVoice(v);
    auto& row = voiceOutputValues[(size_t)v];
    row[0] = a * pad->getVoiceX(v);
    row[1] = a * pad->getVoiceInvertedY(v);
    return value;
}

void XYModulator::refreshParameters()
{
    // The pins must be applied before the positions are read back, or the comparison below would
    // work on the previous refresh.
    pad->setPosition(xInput->getPin().getValue(), yInput->getPin().getValue());
    const std::array<float, 4> shown{pad->getCurrentX(), pad->getCurrentY(), pad->getOffsetX(),
                                     pad->getOffsetY()};
    // A repaint is requested just when the dot or the puck has moved since the last one, so a
    // still pad costs no drawing although refreshes keep coming.
    if (shown != padShown)
    {
        padShown = shown;
        pad->requestRepaint();
    }
}

// Voices do not take part in the repaint check; it compares the mono position and the offset.
void XYModulator::refreshParametersForVoice(int voice)
{
    const int v = juce::jlimit(0, numVoices - 1, voice);
    pad->setVoicePosition(v, xInput->getPin().getValueForVoice(v), yInput->getPin().getValueForVoice(v));
}

// --- message thread --------------------------------------------------------------------------------------

juce::Image XYModulator::createIcon(juce::Colour colour)
{
    return RingIcon::draw(colour, numRings);
}

// A static function, because the request carries a plain function pointer and an untyped target.
// The target must be an XYModulator, and any code other than resetRequest is handled as a refresh.
void XYModulator::applyRequest(void* target, std::int32_t what) noexcept
{
    auto& xy = *static_cast<XYModulator*>(target);
    if (what == resetRequest)
        xy.pad->resetPosition();
    else
        xy.refreshParameters();
}

void XYModulator::resetToDefaults()
{
    Modulator::resetToDefaults();
    // The puck is the message thread's; the outputs and the dot follow on the audio side.
    pad->setOffset(0.0f, 0.0f);
    // Posted after the offset is zeroed, so the audio side does not rebuild the position from the
    // old puck.
    getManager().postRequest(QMRequest{&XYModulator::applyRequest, this, resetRequest}, this);
    pad->repaint();
}

void XYModulator::randomize()
{
    Modulator::randomize();
    pad->randomizeOffset();
    // Asks for a refresh rather than a reset: the new offset has to be combined with the present
    // pin values, not cleared.
    getManager().postRequest(QMRequest{&XYModulator::applyRequest, this, refreshRequest}, this);
    pad->repaint();
}

void XYModulator::writeToXml(juce::XmlElement& element)
{
    Modulator::writeToXml(element);
    // Written to the modulator's own element under the names readFromXml looks up.
    element.setAttribute("x", (double)pad->getOffsetX());
    element.setAttribute("y", (double)pad->getOffsetY());
}

void XYModulator::readFromXml(juce::XmlElement& element)
{
    Modulator::readFromXml(element);
    // A saved 1.7 is read as 1 and -0.2 as 0. No request is posted here, so the outputs pick up
    // the new offset at the next refresh.
    pad->setOffset(readCoordinate(element, "x"), readCoordinate(element, "y"));
    pad->repaint();
}
