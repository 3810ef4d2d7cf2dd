/*
 * Builds the panel of the logistic map modulator and feeds the chaos knob into the maps. The two
 * refresh methods only set a map's parameter; the map itself advances in the header's tick, when
 * the clock completes a cycle, and in the resets here. A reset puts the map back to one fixed
 * state, so with an unchanged knob the same sequence of values follows again. The instrument and
 * the voices have separate maps, clocks and smoothers.
 */
#include "modulation/modulators/ChaosModulator.h"

#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/parameters/QMMixParameters.h"

namespace
{
constexpr float lowestRate = 3.0f;

const char* const chaosHelp =
    "Chaos: This control determines how unpredictable the output of this modulator is. At 0, there will be "
    "a stable triangle oscillation. At full, the output will be very unpredictable.";
const char* const modulatorHelp =
    "Chaos: This modulator is similar to the Noise modulator, but its output is based on the Logistic Map. "
    "The Logistic Map is a chaotic algorithm that can oscillate in a predictable fashion (at low CHAOS "
    "values) or generate wild, random, linear shapes. Unlike the Noise modulator, the output can frequently "
    "fall into cyclical patterns.";
} // namespace

ChaosModulator::ChaosModulator(ModulationManager& m, ModulationComponent* f) : RandomSourceModulator(m, f)
{
    chaosSlider = ModulatorPanelKit::makeKnob("CHAOS", new QMParameterPercent("Chaos", 0.0f, "Chaos"), this,
                                              m, chaosHelp);
    slewSlider = ModulatorPanelKit::makeSlewKnob(this, m);
    finishPanel(slewSlider.get());
    id = "chaos";
    name = "Chaos";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::chaosIcon);
    applyColours();
}

ChaosModulator::~ChaosModulator()
{
    slewSlider.reset();
    chaosSlider.reset();
}

void ChaosModulator::refreshOwn()
{
    // The knob is an offset above 3: a value of 0 gives 3.0 and 0.5 gives 3.5. A logistic map
    // keeps its state within 0..1 only up to a parameter of 4.
    monoMap.parameter = chaosSlider->getParameter()->getModulatedValue() + lowestRate;
}

void ChaosModulator::refreshOwnForVoice(int voice)
{
    voiceMaps[voiceSlot(voice)].parameter =
        chaosSlider->getParameter()->getModulatedValueForVoice(voice) + lowestRate;
}

void ChaosModulator::resetPhase()
{
    monoMap.state = restartState;
    restartClock();
    // The map steps here and does not wait for a cycle, so the smoother heads for the restarted
    // sequence at once and not for a value from before the reset.
    monoSmoother.setTarget(monoMap.next());
}

void ChaosModulator::resetPhaseForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    voiceMaps[v].state = restartState;
    restartVoiceClock((int)v);
    voiceSmoothers[v].setTarget(voiceMaps[v].next());
}
