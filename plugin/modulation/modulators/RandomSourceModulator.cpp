/*
 * Gives random modulators a clock and a smoother of their own beside the base LFO's phase, once
 * for mono and once per voice. Refreshing updates the LFO first, then passes its rate and the
 * phase knob's shift to the clock, sets the smoothing time, and finally calls the derived type's
 * own refresh. Restarting resets the LFO and copies its phase so that both run aligned.
 */
#include "modulation/modulators/RandomSourceModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMPluginProcessor.h"

namespace
{
// The random-source icon: a stepped line.
const std::vector<juce::Point<float>> iconPoints{
    {0.0f, 75.0f},  {0.0f, 25.0f},  {25.0f, 25.0f}, {25.0f, 60.0f},  {50.0f, 60.0f},
    {50.0f, 10.0f}, {75.0f, 10.0f}, {75.0f, 45.0f}, {100.0f, 45.0f}, {100.0f, 75.0f}};
} // namespace

RandomSourceModulator::RandomSourceModulator(ModulationManager& m, ModulationComponent* f)
    : ModulatorLFO(m, f)
{
    // Without a host domain the clocks are left as they are until setDomain() is called.
    if (auto* domain = m.getProcessor().hostDomain.get())
        setDomain(*domain);
}

RandomSourceModulator::~RandomSourceModulator() = default;

// Clocks and smoothers turn Hz and seconds into steps per tick using their domain's rate, so one
// left out would run at the wrong speed.
void RandomSourceModulator::setDomain(gam::Domain& domain)
{
    ModulatorLFO::setDomain(domain);
    monoClock.domain(domain);
    monoSmoother.setDomain(domain);
    for (size_t v = 0; v < (size_t)numVoices; ++v)
    {
        voiceClocks[v].domain(domain);
        voiceSmoothers[v].setDomain(domain);
    }
}

void RandomSourceModulator::refreshClock(Accumulator& clock, const Accumulator& lfo, QMInterpolator& smoother,
                                         float slew)
{
    const float f = lfo.freq();
    clock.freq(f);
    // A rate of 4 Hz gives a step of 0.25 s, and a stopped LFO gives 0 instead of a division by
    // zero. Mono and voices share this member, so it describes the clock refreshed last.
    stepTime = f > 0.0f ? (float)(1.0 / (double)f) : 0.0f;
    if (!std::isfinite(slew))
        slew = 0.0f;
    // Squaring gives finer control at low settings: with a 0.25 s step, a slew of 0.5 smooths over
    // 0.0625 s and a slew of 1 over the whole step.
    smoother.setTime(slew * (slew * stepTime));
}

void RandomSourceModulator::refreshParameters()
{
    updatePhaseIncrement();
    updatePhaseOffset();
    shiftPhase(monoClock, monoClockOffset, getPhaseSlider().getParameter()->getModulatedNormalisedValue());
    // A type may have no slew parameter; its smoothing time is then 0.
    const auto* slew = getSlewParameter();
    refreshClock(monoClock, monoPhase, monoSmoother, slew != nullptr ? slew->getModulatedValue() : 0.0f);
    // Runs last so that the derived type sees the step time just computed.
    refreshOwn();
}

void RandomSourceModulator::refreshParametersForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    const int vi = (int)v;
    updatePhaseIncrementForVoice(vi);
    updatePhaseOffsetForVoice(vi);
    shiftPhase(voiceClocks[v], voiceClockOffsets[v],
                getPhaseSlider().getParameter()->getModulatedNormalisedValueForVoice(vi));
    const auto* slew = getSlewParameter();
    refreshClock(voiceClocks[v], voicePhases[v], voiceSmoothers[v],
                 slew != nullptr ? slew->getModulatedValueForVoice(vi) : 0.0f);
    refreshOwnForVoice(vi);
}

void RandomSourceModulator::restartClock()
{
    // Names the base explicitly, because derived resetPhase() overrides call this method and a
    // virtual call would recurse without end.
    ModulatorLFO::resetPhase();
    monoClock.phaseI(monoPhase.phaseI());
}

void RandomSourceModulator::restartVoiceClock(int voice)
{
    const auto v = voiceSlot(voice);
    ModulatorLFO::resetPhaseForVoice((int)v);
    voiceClocks[v].phaseI(voicePhases[v].phaseI());
}

juce::Image RandomSourceModulator::createIcon(juce::Colour colour)
{
    return ModulatorPanelKit::drawPolyline(iconPoints, colour);
}
