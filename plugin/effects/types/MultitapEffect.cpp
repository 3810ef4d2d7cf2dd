/*
 * Adds tap count, spacing and loudness controls to the shared delay controls and feeds the
 * multitap core. Each update writes the delay times and the three tap settings, then derives the
 * wet signal's peak from them and sends the feedback filter settings. The order matters, because
 * the peak is computed from what the core holds at that moment.
 */
#include "effects/types/MultitapEffect.h"

#include "modulation/EffectSlider.h"
#include "processor/parameters/QMParameterIntRange.h"
#include "processor/parameters/QMParameterSumbraMultitapSetting.h"

#include <cmath>

// The longest delay and the number of taps are fixed at construction: 10 seconds and 16.
MultitapEffect::MultitapEffect(EffectRow* r, EffectComponent* f)
    : DelayCoreEffect(r, f, maxSeconds, tapCapacity)
{
    taps = makeSlider("TAPS", new QMParameterIntRange("Num Taps", 2, tapCapacity, 8, "NumTaps"),
                      "Taps: Sets the number of active delay taps.");
    space =
        makeSlider("SPACE", new QMParameterSumbraMultitapSetting("Spread", "Spread"),
                   "Space: Sets the delay time spacing of the taps. At 12 o'clock, they will be evenly "
                   "spaced from 0 ms to Delay Time. At lower values, the taps will cluster towards earlier "
                   "times. At higher values, the taps will cluster towards the value set by Delay Time.");
    // The neutral setting is at 12 o'clock, so the knob is drawn from its centre.
    space->knob->setDisplayFlag(true);
    amps =
        makeSlider("AMPS", new QMParameterSumbraMultitapSetting("Amps", "Amps"),
                   "Amps: Sets the amplitude curve applied to the delay taps. At 12 o'clock, all taps will "
                   "have an equal amplitude. At lower values, the taps will decay in amplitude. At higher "
                   "values, the taps will swell in amplitude.");
    amps->knob->setDisplayFlag(true);
    finishDelay(
        "multitap", "Multitap",
        "Multitap: This is a delay with up to 16 separate taps. The TAPS and SPACE parameters modify "
        "these taps in musically useful ways without the need to dive in and edit each tap "
        "separately. This effect works better with longer delay times. With shorter delay times and a "
        "neutral SPACE setting, you can treat this like an unusual Comb Filter algorithm.");
}

MultitapEffect::~MultitapEffect() = default;

void MultitapEffect::updateParameters()
{
    Effect::updateParameters();
    pushDelayTimes(core);
    const float n = std::trunc(taps->getParameter()->getModulatedValue());
    // Keeps the count between 1 and what the core holds: 7.9 was truncated to 7, 0.4 to 0 and so
    // becomes 1, and 20 becomes 16. The upper limit is applied as a float, before the cast, so a
    // huge value cannot overflow the int.
    core.activeTaps = n < 1.0f ? 1 : (int)juce::jmin(n, (float)core.maxTaps);
    core.amps = amps->getParameter()->getModulatedValue();
    core.space = space->getParameter()->getModulatedValue();
    // Must follow the tap settings above, or the sum would describe the previous ones. Taps that
    // coincide add up, so the wet peak depends on all their gains.
    setWetPeak(core.tapGainSum());
    pushFeedbackFilter(core);
}
