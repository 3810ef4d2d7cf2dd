/*
 * Lets one extra knob shape an LFO's wave. The refresh methods turn the knob's modulated value
 * into a modifier word through the subclass's modifierFor and store it in the accumulator; the
 * tick methods hand that word and the next phase to the subclass's wave function. The conversion
 * is made per refresh, not per tick, so a knob movement takes effect at the next refresh. A
 * subclass must call finishShapedLFO from its own constructor.
 */
#include "modulation/modulators/ShapedModulatorLFO.h"

#include "modulation/ModulationSlider.h"
#include "processor/parameters/QMParameter.h"

#include <cstring>

namespace
{
constexpr float knobDefault = 0.5f;

float identity(float x)
{
    return x;
}
} // namespace

ShapedModulatorLFO::ShapedModulatorLFO(ModulationManager& manager, ModulationComponent* frame,
                                       const char* knobName, const char* knobHelp)
    : ModulatorLFO(manager, frame)
{
    shapeKnob = std::make_unique<ModulationSlider>(knobName, "", identity, identity, knobDefault, this,
                                                   &manager, "xml");
    shapeKnob->setHelpText(TRANS(knobHelp));
    addAndMakeVisible(*shapeKnob);
}

ShapedModulatorLFO::~ShapedModulatorLFO() = default;

// Called from the subclass's constructor rather than this one, so that virtual calls made while
// the panel is finished can reach the subclass's overrides.
void ShapedModulatorLFO::finishShapedLFO(const char* newId, const char* newName, const char* help,
                                         const char* iconSvg)
{
    finishPanel(shapeKnob.get());
    id = newId;
    name = newName;
    helpText = TRANS(help);
    icon = juce::Drawable::createFromImageData(iconSvg, std::strlen(iconSvg));
    applyColours();
}

float ShapedModulatorLFO::tickUnipolar()
{
    return unipolarWave(monoPhase.nextPhaseI(), monoPhase.modI());
}

float ShapedModulatorLFO::tickUnipolarForVoice(int voice)
{
    auto& a = voiceAccumulator(voice);
    return unipolarWave(a.nextPhaseI(), a.modI());
}

float ShapedModulatorLFO::tickBipolar()
{
    return bipolarWave(monoPhase.nextPhaseI(), monoPhase.modI());
}

float ShapedModulatorLFO::tickBipolarForVoice(int voice)
{
    auto& a = voiceAccumulator(voice);
    return bipolarWave(a.nextPhaseI(), a.modI());
}

void ShapedModulatorLFO::refreshParameters()
{
    ModulatorLFO::refreshParameters();
    monoPhase.modI(modifierFor(shapeKnob->getParameter()->getModulatedValue()));
}

void ShapedModulatorLFO::refreshParametersForVoice(int voice)
{
    ModulatorLFO::refreshParametersForVoice(voice);
    // Clamped once so that the accumulator and the knob are asked for the same voice.
    const int v = juce::jlimit(0, numVoices - 1, voice);
    voiceAccumulator(v).modI(modifierFor(shapeKnob->getParameter()->getModulatedValueForVoice(v)));
}
