/*
 * Builds the parts that modulator panels have in common: knobs, input pins, curve images and frame
 * icons, along with helpers that finish a panel's layout. The knob and pin factories add the new
 * control to the owner as a visible child and return it in a unique_ptr. Adding a child does not
 * transfer ownership in JUCE, so the caller must keep that pointer for as long as the control is
 * needed. Controls have to be in their final places before endPanelAfter, which measures the last
 * one to set the panel's width.
 */
#include "modulation/modulators/ModulatorPanelKit.h"

#include "modulation/ModulationSlider.h"
#include "modulation/Modulator.h"
#include "modulation/ModulatorLFO.h"
#include "modulation/Trigger.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
const char* const slewHelp =
    "Slew: This control determines how quickly the modulator transitions between new values. With no slew, "
    "the new value is reached immediately (creating a random, stepped sequence). When slew is 100%, the time "
    "required to reach the new step is equal to the generation rate, meaning that the output will always be "
    "smooth.";

// Each picture is the disc plus its own drawing.
const char* const iconHead =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="44" height="44" viewBox="0 0 44 44">)"
    R"(<circle cx="22" cy="22" r="22" fill="#ffffff"/>)";
const char* const iconTail = "</svg>";

// Gives only the drawing inside the disc, without the enclosing svg element, which makeFrameIcon
// adds. The results are string literals, so nobody has to free them.
const char* iconBody(ModulatorPanelKit::FrameIcon icon)
{
    switch (icon)
    {
    case ModulatorPanelKit::chaosIcon:
        return R"(<path d="M8 30 L14 14 L19 26 L24 10 L29 31 L36 18" fill="none" stroke="#202020" stroke-width="2.5"/>)";
    case ModulatorPanelKit::loopingRandomIcon:
        return R"(<path d="M9 28 H15 V16 H21 V24 H27 V13 H33" fill="none" stroke="#202020" stroke-width="2.5"/>)"
               R"(<path d="M33 31 A6 4 0 1 1 30 27" fill="none" stroke="#202020" stroke-width="2"/>)";
    case ModulatorPanelKit::probabilityGateIcon:
        return R"(<path d="M8 30 H14 V14 H22 V30 H26 V14 H36" fill="none" stroke="#202020" stroke-width="2.5"/>)";
    case ModulatorPanelKit::sampleHoldIcon:
        return R"(<path d="M8 26 H15 V15 H22 V30 H29 V19 H36" fill="none" stroke="#202020" stroke-width="2.5"/>)";
    case ModulatorPanelKit::gateSequencerIcon:
        return R"(<g fill="#202020"><circle cx="14" cy="14" r="3"/><circle cx="22" cy="14" r="3" opacity="0.3"/>)"
               R"(<circle cx="30" cy="14" r="3"/><circle cx="14" cy="22" r="3" opacity="0.3"/>)"
               R"(<circle cx="22" cy="22" r="3"/><circle cx="30" cy="22" r="3" opacity="0.3"/>)"
               R"(<circle cx="14" cy="30" r="3"/><circle cx="22" cy="30" r="3" opacity="0.3"/>)"
               R"(<circle cx="30" cy="30" r="3"/></g>)";
    case ModulatorPanelKit::exponentIcon:
        return R"(<path d="M9 33 Q20 33 24 22 T35 11" fill="none" stroke="#202020" stroke-width="2.5"/>)"
               R"(<text x="28" y="34" font-size="9" fill="#202020">x</text>)";
    case ModulatorPanelKit::comparatorIcon:
        return R"(<path d="M8 30 Q12 30 15 16 Q18 20 22 20 H30 Q33 30 36 30" fill="none" stroke="#202020" stroke-width="2.5"/>)";
    case ModulatorPanelKit::inputFollowerIcon:
        return R"(<path d="M8 32 Q14 32 17 14 Q24 30 36 32" fill="none" stroke="#202020" stroke-width="2.5"/>)";
    case ModulatorPanelKit::spectralFollowerIcon:
        return R"(<g stroke="#202020" stroke-width="3"><line x1="12" y1="32" x2="12" y2="18"/>)"
               R"(<line x1="18" y1="32" x2="18" y2="12"/><line x1="24" y1="32" x2="24" y2="20"/>)"
               R"(<line x1="30" y1="32" x2="30" y2="26"/></g>)";
    case ModulatorPanelKit::scopeIcon:
        return R"(<g fill="none" stroke="#202020" stroke-width="2"><rect x="9" y="9" width="13" height="13"/>)"
               R"(<rect x="22" y="9" width="13" height="13"/><rect x="15" y="22" width="13" height="13"/></g>)";
    case ModulatorPanelKit::logicMixIcon:
        return R"(<g fill="none" stroke="#202020" stroke-width="2.5"><path d="M12 16 H20 M16 12 V20"/>)"
               R"(<path d="M24 16 H32"/><path d="M12 28 L20 36 M20 28 L12 36"/><path d="M24 28 L32 32 L24 36"/></g>)";
    case ModulatorPanelKit::stepSequencerIcon:
    // An icon value without a case of its own gets the step sequencer's bars, so the function
    // never returns null.
    default:
        return R"(<g stroke="#202020" stroke-width="4" stroke-linecap="round">)"
               R"(<line x1="13" y1="32" x2="13" y2="20"/><line x1="19" y1="32" x2="19" y2="12"/>)"
               R"(<line x1="25" y1="32" x2="25" y2="24"/><line x1="31" y1="32" x2="31" y2="16"/></g>)";
    }
}
} // namespace

namespace ModulatorPanelKit
{
// Passing null as help leaves the slider's help text untouched.
std::unique_ptr<ModulationSlider> makeKnob(const juce::String& label, QMParameter* parameter,
                                           Modulator* owner, ModulationManager& manager, const char* help)
{
    auto knob = std::make_unique<ModulationSlider>(label, parameter, owner, &manager, false);
    if (help != nullptr)
        knob->setHelpText(TRANS(help));
    // Only the row height is set. The knob keeps its own x, so the caller places it along the row.
    knob->setTopLeftPosition(knob->getX(), ModulatorLFO::knobY);
    owner->addAndMakeVisible(*knob);
    return knob;
}

// Unlike makeKnob, this takes the final x from the caller, and only the height is fixed.
std::unique_ptr<Trigger> makeInputPin(Modulator* owner, const char* pinName, const char* label,
                                      const char* help, int x)
{
    auto input = std::make_unique<Trigger>(owner, pinName, true);
    input->setLabelText(TRANS(label));
    input->setTooltip(TRANS(help));
    input->setTopLeftPosition(x, ModulatorLFO::triggerY);
    owner->addAndMakeVisible(*input);
    return input;
}

// Points are pixel positions in a 100 by 100 image with y running downwards, and nothing is
// rescaled: (0, 50) to (100, 50) is a level line across the middle. An empty list gives a fully
// transparent image.
juce::Image drawPolyline(const std::vector<juce::Point<float>>& points, juce::Colour colour)
{
    constexpr int size = 100;
    constexpr float stroke = 4.5f;
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    juce::Path path;
    // The first point has to open the sub-path, because a lineTo on an empty juce::Path would
    // start the line from (0, 0).
    for (size_t i = 0; i < points.size(); ++i)
        if (i == 0)
            path.startNewSubPath(points[i]);
        else
            path.lineTo(points[i]);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(stroke));
    return image;
}

juce::Image drawStepCurve(juce::Colour colour)
{
    constexpr int size = 100;
    constexpr float stroke = 4.5f;
    juce::Image image(juce::Image::ARGB, size, size, true);
    juce::Graphics g(image);
    juce::Path path;
    // The curve leaves the left edge at mid-height, rises to the top at x = 20, settles at 17.5 by
    // x = 40, stays level to x = 80 and returns to mid-height at the right edge.
    path.startNewSubPath(0.0f, 50.0f);
    path.quadraticTo(10.0f, 50.0f, 20.0f, 0.0f);
    // The control point shares its height with the end point, so the curve arrives level and runs
    // into the flat part without a corner.
    path.quadraticTo(30.0f, 17.5f, 40.0f, 17.5f);
    path.lineTo(80.0f, 17.5f);
    path.quadraticTo(90.0f, 50.0f, 100.0f, 50.0f);
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(stroke));
    return image;
}

std::unique_ptr<ModulationSlider> makeSlewKnob(Modulator* owner, ModulationManager& manager, const char* help)
{
    // The knob starts at 0, which means no slew. A null help selects the general slew text, so it
    // does not leave the knob without help as it would in makeKnob.
    return makeKnob("SLEW", new QMParameterPercent("SLEW", 0.0f, "SLEW"), owner, manager,
                    help != nullptr ? help : slewHelp);
}

// The slider is hidden and taken out of the layout list but not destroyed, so code that reads its
// parameter through amplitudeSlider keeps working.
void hideAmplitude(Modulator& modulator)
{
    auto* amplitude = modulator.amplitudeSlider.get();
    if (amplitude == nullptr)
        return;
    amplitude->setVisible(false);
    modulator.layoutControls.removeFirstMatchingValue(amplitude);
}

// The width comes last so that it holds whatever size setMinimised may choose. A last control
// ending at x = 300 with a margin of 10 gives 310, both as the stored full width and as the actual
// size.
void endPanelAfter(Modulator& modulator, const juce::Component& last, int margin)
{
    modulator.setMinimised(false, true);
    modulator.fullWidth = (float)(last.getRight() + margin);
    modulator.setSize(last.getRight() + margin, modulator.getHeight());
}

std::unique_ptr<juce::Drawable> makeFrameIcon(FrameIcon icon)
{
    // Starting from a juce::String makes each + join text; two plain literals could not be added.
    const auto text = juce::String(iconHead) + iconBody(icon) + iconTail;
    if (auto xml = juce::XmlDocument::parse(text))
        if (auto drawable = juce::Drawable::createFromSVG(*xml))
            return drawable;
    // Text that fails to parse or yields no drawable ends here with an empty composite, so callers
    // get a valid object and need no null test.
    return std::make_unique<juce::DrawableComposite>();
}
} // namespace ModulatorPanelKit
