/*
 * Copies two input pins to two outputs and feeds the same pair to a scope display. getNextValue
 * stores the pair in outputValues, and refreshParameters later samples whatever was stored last,
 * so the display sees fewer points than the audio path produces. The XY switch is read during the
 * same refresh and selects how the display draws.
 */
#include "modulation/modulators/ScopeModulator.h"

#include "modulation/EffectIconButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulatorLFO.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/LogicMixModulator.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMColourScheme.h"

namespace
{
const char* const xHelp =
    "X: In XY Mode, this signal determines the X position of the scope. In regular mode, "
    "this is the more colorful waveform.";
const char* const yHelp =
    "Y: In XY Mode, this signal determines the Y position of the scope. In regular mode, "
    "this is the white waveform.";
const char* const xyModeHelp =
    "XY Mode: When active, the scope will become a Lissajous display. In this mode, the X and Y inputs are "
    "used to graph a point on a cartesian grid. When disabled, the two signals will be displayed on a "
    "standard, layered oscilloscope.";
const char* const modulatorHelp = "Scope: This is a simple tool for looking at modulation signals.";

// XY Mode off: two layered waves; on: a loop.
const char layeredSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
    R"(<path d="M1 10 Q5 2 10 10 T19 10" fill="none" stroke="#000000" stroke-width="2"/>)"
    R"(<path d="M1 14 H19" fill="none" stroke="#000000" stroke-width="2"/></svg>)";
const char figureSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
    R"(<ellipse cx="10" cy="10" rx="8" ry="5" fill="none" stroke="#000000" stroke-width="2"/>)"
    R"(</svg>)";
} // namespace

ScopeModulator::ScopeModulator(ModulationManager& m, ModulationComponent* f) : Modulator(m, f)
{
    auto* amplitude = amplitudeSlider->getParameter();
    // The amplitude is pinned to 1 as default, as current value and as double-click value before
    // its control is hidden, so a reset to the default cannot scale the signals.
    amplitude->defaultValue = 1.0f;
    amplitude->setValue(1.0f);
    amplitudeSlider->knob->setDoubleClickReturnValue(true, 1.0);
    ModulatorPanelKit::hideAmplitude(*this);

    xInput = ModulatorPanelKit::makeInputPin(this, "XTrigger", "X", xHelp, ModulatorLFO::triggerX);
    yInput = ModulatorPanelKit::makeInputPin(this, "YTrigger", "Y", yHelp, secondInputX);
    xyModeButton = std::make_unique<EffectIconButton>(
        this, &m, "XY Mode", 0.0f, layeredSvg, sizeof(layeredSvg) - 1, figureSvg, sizeof(figureSvg) - 1);
    xyModeButton->setHelpText(TRANS(xyModeHelp));
    xyModeButton->getProperties().set("customSpacing", true);
    addAndMakeVisible(*xyModeButton);
    titleBarItems.add(xyModeButton.get());

    display = std::make_unique<QMXYScope>(m);
    addAndMakeVisible(*display);
    // A panel part like the others: hidden while collapsed, kept where it is placed below.
    display->getProperties().set("customSpacing", true);
    // The display joins the layout controls before setMinimised runs, so that forced pass already
    // covers it.
    layoutControls.add(display.get());
    setMinimised(false, true);
    // From here each position builds on the one before: the display hangs off the amplitude
    // slider, the XY button takes the display's x, and the panel width follows from the display's
    // right edge. Changing the order would use stale coordinates.
    display->setTopLeftPosition(amplitudeSlider->getRight(), amplitudeSlider->getY() + displayBelowAmplitude);
    xyModeButton->setTopLeftPosition(display->getX(), ModulatorLFO::switchY + displayBelowAmplitude);
    fullWidth = (float)(display->getRight() + panelEndMargin);
    setSize((int)fullWidth, getHeight());

    setNumOutputSlots(2);
    outputNames[0] = "X";
    outputNames[1] = "Y";
    id = "scope";
    name = "Scope";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::scopeIcon);
    applyColours();
}

// The parts are released explicitly in the reverse of the order in which the constructor made
// them, while the base class is still intact.
ScopeModulator::~ScopeModulator()
{
    display.reset();
    xyModeButton.reset();
    yInput.reset();
    xInput.reset();
}

// The voice record is ignored because both signals come from the pins. The main value is a
// constant 1; the actual signals travel in the two output slots.
float ScopeModulator::getNextValue(QMVoiceRecord&)
{
    outputValues[0] = xInput->getPin().getValue();
    outputValues[1] = yInput->getPin().getValue();
    value = 1.0f;
    return value;
}

// Whatever the voice number, this writes the same two mono slots as getNextValue, and the last
// call before a refresh decides which pair is shown.
float ScopeModulator::getNextValueForVoice(QMVoiceRecord& input, int)
{
    // The voice rows stay 0: the display shows the instrument's signals only.
    return getNextValue(input);
}

// Plots the pair left by the latest getNextValue call and asks for a repaint only if the point or
// the mode calls for one.
void ScopeModulator::refreshParameters()
{
    const bool moved = display->addPoint(outputValues[0], outputValues[1]);
    // setXYMode stands left of the || so that it runs on every refresh. With the operands swapped,
    // a true result from addPoint would skip it and the display could miss a mode change.
    if (display->setXYMode(xyModeButton->getParameter()->getModulatedValue() > 0.0f) || moved)
        display->requestRepaint();
}

// Inputs and display are checked for null, so this can run while parts are absent. The trace takes
// the frame's colour, then the scheme's accent if there is no frame, then red if there is no
// scheme either.
void ScopeModulator::applyColours()
{
    Modulator::applyColours();
    const auto* scheme = getManager().colourScheme;
    const auto colour = scheme != nullptr ? scheme->pinColour() : juce::Colours::white;
    for (auto* input : {xInput.get(), yInput.get()})
        if (input != nullptr)
            input->setColour(colour);
    if (display != nullptr)
        display->setColour(QMXYScope::traceColourId,
                           getFrame() != nullptr ? getFrame()->getColour()
                                                 : (scheme != nullptr ? scheme->accent : juce::Colours::red));
}

juce::Image ScopeModulator::createIcon(juce::Colour colour)
{
    return LogicMixModulator::drawSquares(colour);
}
