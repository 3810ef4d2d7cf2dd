/*
 * Plays a pattern of bar values with a glide between them. The sequencer base moves the playhead
 * and calls landed or landedVoice, which latch the current bar as a target; each tick then moves a
 * smoother towards that target. The mono path and each voice have their own target and smoother,
 * while the bars and the SLEW knob are shared. Refreshes pass the knob's time on to the smoothers.
 */
#include "modulation/modulators/StepModulator.h"

#include "modulation/ModulationManager.h"
#include "modulation/ModulationSlider.h"
#include "modulation/Trigger.h"
#include "modulation/modulators/ModulatorPanelKit.h"
#include "processor/QMPluginProcessor.h"

#include <cmath>

namespace
{
const char* const slewHelp =
    "Slew: This control determines how quickly the sequencer transitions between steps. With no slew, the "
    "new "
    "step is reached immediately. As you increase slew, you will hear a more prominent slide between values.";
const char* const modulatorHelp =
    "Step Sequencer: This is a bank of up to 16 values that can be accessed in sequential or random order. "
    "The sequence can run automatically or be manually triggered.";

// Negative, NaN and infinite times become 0, so a bad modulated value cannot reach the smoother:
// -0.2 gives 0, 0.2 stays 0.2.
float finiteTime(float seconds)
{
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}
} // namespace

StepModulator::StepModulator(ModulationManager& m, ModulationComponent* f) : SequencerModulator(m, f)
{
    slewSlider = ModulatorPanelKit::makeSlewKnob(this, m, slewHelp);
    // The bars must exist before finishSequencerPanel lays them out, and before anything calls
    // model(), which dereferences them.
    bars = std::make_unique<QMMultiSlider>(&m);
    // The processor may not have a host domain yet, in which case the smoothers get theirs from a
    // later setDomain call.
    if (auto* domain = m.getProcessor().hostDomain.get())
        setDomain(*domain);
    finishSequencerPanel(*bars, *slewSlider, amplitudeSlider->getY() + barsBelowAmplitude);
    id = "step";
    name = "Step Sequencer";
    helpText = TRANS(modulatorHelp);
    icon = ModulatorPanelKit::makeFrameIcon(ModulatorPanelKit::stepSequencerIcon);
    applyColours();
    refreshControls();
}

StepModulator::~StepModulator()
{
    // The reset trigger belongs to the base and would otherwise outlive the bars, which a restart
    // reads through landed. It is destroyed first for that reason.
    resetTrigger.reset();
    bars.reset();
    slewSlider.reset();
}

void StepModulator::setDomain(gam::Domain& domain)
{
    SequencerModulator::setDomain(domain);
    monoSmoother.setDomain(domain);
    for (auto& smoother : voiceSmoothers)
        smoother.setDomain(domain);
}

void StepModulator::landed(bool jump)
{
    // The value is copied here, so editing the bar of the current step has no effect until the
    // playhead lands on it again.
    monoTarget = bars->getValue();
    // A jump skips the glide: the smoother starts at the new value instead of sliding from the old
    // one.
    if (jump)
        monoSmoother.jumpTo(monoTarget);
}

void StepModulator::landedVoice(int voice, bool jump)
{
    const auto v = voiceSlot(voice);
    voiceTargets[v] = bars->getVoiceValue((int)v);
    if (jump)
        voiceSmoothers[v].jumpTo(voiceTargets[v]);
}

void StepModulator::refreshOwn()
{
    bars->setBipolar(isBipolarSwitchOn());
    bars->setVoiceDotsHidden(isMonoPanel());
    monoSmoother.setTime(finiteTime(slewSlider->getParameter()->getModulatedValue()));
}

void StepModulator::refreshOwnForVoice(int voice)
{
    voiceSmoothers[voiceSlot(voice)].setTime(
        finiteTime(slewSlider->getParameter()->getModulatedValueForVoice(voice)));
}

float StepModulator::tickUnipolar()
{
    // The clock goes first because it may land on a new step and change monoTarget; the glide to
    // that step then starts in this same tick.
    tickClock();
    monoSmoother.setTarget(monoTarget);
    return monoSmoother.getNextValue();
}

float StepModulator::tickUnipolarForVoice(int voice)
{
    const auto v = voiceSlot(voice);
    tickVoiceClock((int)v);
    voiceSmoothers[v].setTarget(voiceTargets[v]);
    return voiceSmoothers[v].getNextValue();
}

float StepModulator::getNextValue(QMVoiceRecord& input)
{
    // Checked before the base computes the value, so that a restart comes ahead of this tick's
    // step.
    resetTrigger->checkTrigger();
    return SequencerModulator::getNextValue(input);
}

float StepModulator::getNextValueForVoice(QMVoiceRecord& input, int voice)
{
    const int v = (int)voiceSlot(voice);
    resetTrigger->checkVoiceTrigger(v);
    return SequencerModulator::getNextValueForVoice(input, v);
}

juce::String StepModulator::valueText(int step) const
{
    return juce::String(bars->valueAt(step));
}

void StepModulator::readValue(int step, const juce::String& token)
{
    // A word reads as 0; values outside 0..1 leave the step alone.
    const float v = token.getFloatValue();
    // A NaN fails both comparisons and also leaves the step unchanged. The step index is not
    // checked, so the caller must keep it within the pattern.
    if (v >= 0.0f && v <= 1.0f)
        bars->getValues()[(size_t)step].store(v, std::memory_order_relaxed);
    bars->requestRepaint();
}
