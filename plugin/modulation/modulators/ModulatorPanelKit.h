#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class Modulator;
class ModulationManager;
class ModulationSlider;
class QMParameter;
class Trigger;

// Knobs, input pins, icons and panel endings that several modulator types build alike.
namespace ModulatorPanelKit
{
enum FrameIcon
{
    chaosIcon,
    loopingRandomIcon,
    probabilityGateIcon,
    sampleHoldIcon,
    gateSequencerIcon,
    stepSequencerIcon,
    exponentIcon,
    comparatorIcon,
    inputFollowerIcon,
    spectralFollowerIcon,
    scopeIcon,
    logicMixIcon
};

// A visible knob on the panel at the knob row, taking over the parameter.
std::unique_ptr<ModulationSlider> makeKnob(const juce::String& label, QMParameter* parameter,
                                           Modulator* owner, ModulationManager& manager, const char* help);
// A pin-only input at the trigger row: a labelled pin whose summed value the modulator reads.
std::unique_ptr<Trigger> makeInputPin(Modulator* owner, const char* pinName, const char* label,
                                      const char* help, int x);
// A 100 x 100 picture of an open polyline stroked 4.5 px wide.
juce::Image drawPolyline(const std::vector<juce::Point<float>>& points, juce::Colour colour);
// A 100 x 100 picture of an envelope-like curve: a rise, a plateau and a fall, stroked 4.5 px wide.
juce::Image drawStepCurve(juce::Colour colour);
// SLEW, 0..1 from 0.
std::unique_ptr<ModulationSlider> makeSlewKnob(Modulator* owner, ModulationManager& manager,
                                               const char* help = nullptr);
// Hides AMP for types whose results do not use it: invisible and out of the panel's layout, still saved.
void hideAmplitude(Modulator& modulator);
// After the base layout, the expanded panel ends `margin` px right of the last control.
void endPanelAfter(Modulator& modulator, const juce::Component& last, int margin);

// The 44 x 44 frame picture of a type: a white disc with a dark drawing.
std::unique_ptr<juce::Drawable> makeFrameIcon(FrameIcon icon);
} // namespace ModulatorPanelKit
