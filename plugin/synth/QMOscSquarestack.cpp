/*
 * Crossfades two pulse oscillators per channel. The pitch updates push frequencies and widths into
 * the pulses, while the ticks read only the blend, so a width change is heard from the next pitch
 * update and a blend change from the next sample. The mono update leaves the second pair alone, so
 * tickStereo relies on updatePitchStereo for its right channel.
 */
#include "synth/QMOscSquarestack.h"

QMOscSquarestack::QMOscSquarestack()
{
    controlLabels = {"SQR 1", "SQR 2", "PW 1", "BLEND", "PW 2"};
    controlHelp[0] = "Changes the frequency of the first square wave.";
    controlHelp[1] = "Changes the frequency of the second square wave as an offset from the first.";
    controlHelp[2] = "Changes the pulse width of the first square wave.";
    controlHelp[3] = "Crossfade between the two square waves.";
    controlHelp[4] = "Changes the pulse width of the second square wave.";
    centredControls[1] = true;
    centredControls[2] = true;
    centredControls[3] = true;
    modeDescription =
        "In this mode, two anti-aliased square oscillators are stacked together. Each oscillator has "
        "independent tuning and pulse width. In stereo mode, two more oscillators are introduced, but the "
        "pulse width controls are swapped on the second pair.";
}

float QMOscSquarestack::tick()
{
    const float a = pulse1.tick();
    const float b = pulse2.tick();
    pairFade.position.setTarget(param2);
    const float w = pairFade.position.getNextValue();
    // At w = 0.25, a = 0.4 and b = -0.2 give 0.4 - 0.6 x 0.25 = 0.25.
    return a + (b - a) * w;
}

StereoFrame QMOscSquarestack::tickStereo()
{
    pairFade.position.setTarget(param2);
    const float a = pulse1.tick();
    const float b = pulse2.tick();
    const float aRight = stereoPulse1.tick();
    const float bRight = stereoPulse2.tick();
    // One smoother step serves both channels, so they share the same blend and the fade moves at
    // the mono rate.
    const float w = pairFade.position.getNextValue();
    pairFade.lastOutput = {a + (b - a) * w, aRight + (bRight - aRight) * w};
    return pairFade.lastOutput;
}

void QMOscSquarestack::setPhase(float p)
{
    pulse1.setPhase(p);
    pulse2.setPhase(p);
    stereoPulse1.setPhase(p);
    stereoPulse2.setPhase(p);
}

void QMOscSquarestack::updatePitch()
{
    const float f = applyDrift();
    pulse1.setFrequency(f);
    pulse1.setWidth(param1);
    pulse2.setFrequency(f * subRatio);
    pulse2.setWidth(param3);
}

void QMOscSquarestack::updatePitchStereo()
{
    // Sets the left pair and runs applyDrift once; the right pair then reads the frequency member
    // instead of calling it again.
    updatePitch();
    const float f = frequency;
    stereoPulse1.setFrequency(f);
    // With widths 0.3 and 0.7 the left pulses get 0.3 and 0.7, the right ones 0.7 and 0.3.
    stereoPulse1.setWidth(param3);
    stereoPulse2.setFrequency(f * subRatio);
    stereoPulse2.setWidth(param1);
}

void QMOscSquarestack::clear()
{
    for (auto* pair : {&pulse1, &pulse2, &stereoPulse1, &stereoPulse2})
        pair->clear();
    pairFade.clear();
}

void QMOscSquarestack::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    pulse1.setDomain(d);
    pulse2.setDomain(d);
    stereoPulse1.setDomain(d);
    stereoPulse2.setDomain(d);
    pairFade.setDomain(d);
}
