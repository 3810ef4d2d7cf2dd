/*
 * Produces stepped random values that a smoother can glide between, once for the mono signal and
 * once per voice. When a step clock completes a cycle, a new value is drawn from the one generator
 * shared by mono and voices and becomes the smoother's target. Restarting a phase also draws a
 * fresh value, so a new note does not begin by heading for the old one.
 */
#include "modulation/modulators/SHNoiseModulator.h"

#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"

namespace
{
const char* const modulatorHelp =
    "S+H Noise: This is similar to the LFOs, but it generates random, unpredictable values instead of "
    "repeating waveforms. Depending on the amount of slew, these sequences can be completely smooth or "
    "stepped.";
} // namespace

SHNoiseModulator::SHNoiseModulator(ModulationManager& m, ModulationComponent* f) : RandomSourceModulator(m, f)
{
    slewSlider = ModulatorPanelKit::makeSlewKnob(this, m);
    finishPanel(slewSlider.get());
    id = "shnoise";
    name = "S+H Noise";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::sampleHoldIcon);
    applyColours();
}

SHNoiseModulator::~SHNoiseModulator()
{
    slewSlider.reset();
}

float SHNoiseModulator::tickMono()
{
    if (monoClock.cycle())
        held = values.uniformS();
    // The target is handed over on every tick because resetPhase stores its new value only in
    // held; the voice path sets the smoother directly instead.
    monoSmoother.setTarget(held);
    return monoSmoother.getNextValue();
}

float SHNoiseModulator::tickVoice(int voice)
{
    const auto v = voiceSlot(voice);
    if (voiceClocks[v].cycle())
        voiceSmoothers[v].setTarget(values.uniformS());
    return voiceSmoothers[v].getNextValue();
}

void SHNoiseModulator::resetPhase()
{
    restartClock();
    held = values.uniformS();
}

void SHNoiseModulator::resetPhaseForVoice(int voice)
{
    restartVoiceClock(voice);
    voiceSmoothers[voiceSlot(voice)].setTarget(values.uniformS());
}
