/*
 * Plays pairs of sines that disturb each other's pitch, and crossfades each pair with a smoothed
 * blend. At every rising zero crossing, record() notes the sign of the partner sine in a bit
 * history and derives a chaos value from it. Nothing changes pitch at that moment: the next pitch
 * update turns the chaos values into frequency offsets. Mono and the left channel share sines and
 * slots, while the right channel has its own.
 */
#include "synth/QMOscChaos.h"

#include <algorithm>
#include <cmath>

QMOscChaos::QMOscChaos()
{
    controlLabels = {"TUNE", "SUB", "CHAOS 1", "BLEND", "CHAOS 2"};
    controlHelp[2] = "Determines how much the SUB oscillator can affect the pitch of the main oscillator.";
    controlHelp[3] = "Crossfade between the main oscillator and the SUB oscillator.";
    controlHelp[4] = "Determines how much the main oscillator can affect the pitch of the SUB oscillator.";
    centredControls[2] = true;
    modeDescription = "In this mode, two sine oscillators are chaotically intertwined. Each time an "
                      "oscillator completes a cycle, it changes frequency based on the depth of the CHAOS "
                      "controls and the current amplitude of the other oscillator. When stereo mode is "
                      "activated, four oscillators are used instead and two are placed on each channel.";
}

float QMOscChaos::chaosFromHistory(std::uint8_t history)
{
    // The mask keeps the oldest three of the eight recorded signs, so a new bit has no effect
    // until five more crossings have shifted it up. Binary 10100000 gives 160 / 256 = 0.625; the
    // largest result is 0.875.
    return static_cast<float>(history & 0xE0u) / 256.0f;
}

void QMOscChaos::record(Slot slot, float x, float partner)
{
    const auto i = static_cast<size_t>(slot);
    // Only a rise from zero or below counts, so there is one entry per upward crossing. After
    // clear() the last output is 0, and a first positive sample therefore counts too.
    if (x > 0.0f && lastOutput[i] <= 0.0f)
    {
        crossingHistory[i] =
            static_cast<std::uint8_t>((crossingHistory[i] << 1) | (partner > 0.0f ? 1u : 0u));
        chaosValue[i] = chaosFromHistory(crossingHistory[i]);
    }
    // Stored on every call and after the test, which needs the previous sample.
    lastOutput[i] = x;
}

float QMOscChaos::pushed(float push, float hz)
{
    // The absolute value keeps the frequency from going negative, and the clamp caps it: a push of
    // 19500 on 1000 Hz gives 20000 Hz.
    return std::clamp(std::fabs(push + hz), 0.0f, highestFrequency);
}

float QMOscChaos::tick()
{
    const float m = mainSine();
    const float s = subSine();
    // Both sines are stepped before either is recorded, so each is paired with its partner's
    // sample from the same frame.
    record(mainSlot, m, s);
    record(subSlot, s, m);
    blendFade.position.setTarget(param2);
    const float w = blendFade.position.getNextValue();
    return m + (s - m) * w;
}

StereoFrame QMOscChaos::tickStereo()
{
    const float m = mainSine();
    const float s = subSine();
    const float mRight = stereoMainSine();
    const float sRight = stereoSubSine();
    record(mainSlot, m, s);
    record(subSlot, s, m);
    record(rightMainSlot, mRight, sRight);
    record(rightSubSlot, sRight, mRight);
    blendFade.position.setTarget(param2);
    const float w = blendFade.position.getNextValue();
    blendFade.lastOutput = {m + (s - m) * w, mRight + (sRight - mRight) * w};
    return blendFade.lastOutput;
}

void QMOscChaos::setPhase(float p)
{
    mainSine.phase(2.0f * p);
    subSine.phase(2.0f * p);
    stereoMainSine.phase(2.0f * p);
    stereoSubSine.phase(2.0f * p);
}

void QMOscChaos::updatePitch()
{
    const float f = applyDrift();
    // The cube keeps low settings subtle: param1 = 0.5 uses an eighth of chaosRange.
    const float c1 = param1 * param1 * param1 * chaosRange;
    const float c2 = param3 * param3 * param3 * chaosRange;
    mainSine.freq(pushed(c1 * chaosValue[mainSlot], f));
    subSine.freq(pushed(c2 * chaosValue[subSlot], f * subRatio));
}

void QMOscChaos::updatePitchStereo()
{
    updatePitch();
    const float f = frequency;
    const float c1 = param1 * param1 * param1 * chaosRange;
    const float c2 = param3 * param3 * param3 * chaosRange;
    stereoMainSine.freq(pushed(c1 * chaosValue[rightSubSlot], f));
    stereoSubSine.freq(pushed(c2 * chaosValue[rightMainSlot], f * subRatio));
}

void QMOscChaos::clear()
{
    // Forgets the crossings as well as the blend, so the next pitch update adds no push until new
    // signs reach the upper history bits.
    lastOutput = {};
    crossingHistory = {};
    chaosValue = {};
    blendFade.clear();
}

void QMOscChaos::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    mainSine.domain(d);
    subSine.domain(d);
    stereoMainSine.domain(d);
    stereoSubSine.domain(d);
    blendFade.setDomain(d);
}
