/*
 * Computes two FM pairs and fades between their carriers. On each sample both modulators tick,
 * carrier A is tuned and ticked, and its fresh output then helps to tune carrier B, so that order
 * must stay. The ticks retune the carriers from frequency every time, while updatePitch sets just
 * the modulators. The left channel follows the same formulas as mono.
 */
#include "synth/QMOscFMThree.h"

#include <cmath>

QMOscFMThree::QMOscFMThree()
{
    controlLabels = {"CARRIER", "MOD", "INDEX", "BLEND", "X FM"};
    controlHelp[0] = "Sets the frequency of the carrier oscillators.";
    controlHelp[1] = "Sets the frequency of the two modulator oscillators. The two modulators are set in "
                     "opposite directions as offsets from the carrier.";
    controlHelp[2] = "Sets the depth of frequency modulation on each carrier-modulator pair.";
    controlHelp[3] = "Crossfade between the two carrier-modulator pairs.";
    controlHelp[4] = "Sets the amount of frequency modulation that one carrier-modulator pair introduces "
                     "upon the opposing carrier.";
    centredControls[2] = true;
    modeDescription =
        "Four operator FM synthesis. In this mode, there are two pairs or carriers and modulators. The "
        "modulators share a common frequency control that affects them separately. The FM pairs can be "
        "crossfaded between. Additionally, there is an X FM control that introduces another stage of FM.";
}

float QMOscFMThree::tick()
{
    const float f = frequency;
    // Squaring gives finer control at the low end: INDEX 0.5 yields 2, not 4.
    const float index = 8.0f * param1 * param1;
    const float mB = modulatorB();
    const float mA = modulatorA();
    // At 100 Hz with index 2 and mA = -1 the sum is -100, which plays as 100 Hz.
    carrierA.freq(std::fabs(f + index * f * mA));
    const float a = carrierA();
    // Both offsets scale with f, so the modulation depth keeps its proportion to the pitch.
    carrierB.freq(std::fabs(f + index * f * mB + 8.0f * param3 * param3 * f * a));
    const float b = carrierB();
    pairFade.position.setTarget(param2);
    const float w = pairFade.position.getNextValue();
    return a + (b - a) * w;
}

StereoFrame QMOscFMThree::tickStereo()
{
    const float f = frequency;
    const float index = 8.0f * param1 * param1;
    const float mB = modulatorB();
    const float mA = modulatorA();
    const float dA = index * f * mA;
    carrierA.freq(std::fabs(f + dA));
    stereoCarrierA.freq(std::fabs(f - dA));

    // Must tick before carrier B is tuned, because x is built from this sample's value.
    const float a = carrierA();
    const float dB = index * f * mB;
    // The right pair B takes the left carrier A's cross modulation inverted.
    const float x = 8.0f * param3 * param3 * f * a;
    carrierB.freq(std::fabs(f + dB + x));
    stereoCarrierB.freq(std::fabs(f - dB - x));

    pairFade.position.setTarget(param2);
    const float aRight = stereoCarrierA();
    const float bRight = stereoCarrierB();
    const float b = carrierB();
    // Taken once per sample so that both channels share the weight and BLEND glides at the mono
    // speed.
    const float w = pairFade.position.getNextValue();
    pairFade.lastOutput = {a + (b - a) * w, aRight + (bRight - aRight) * w};
    return pairFade.lastOutput;
}

void QMOscFMThree::setPhase(float p)
{
    // All six sines start from the same phase, given in half-cycles.
    carrierA.phase(2.0f * p);
    carrierB.phase(2.0f * p);
    modulatorA.phase(2.0f * p);
    modulatorB.phase(2.0f * p);
    stereoCarrierA.phase(2.0f * p);
    stereoCarrierB.phase(2.0f * p);
}

void QMOscFMThree::updatePitch()
{
    const float f = applyDrift();
    // At 220 Hz a ratio of 2 puts modulator A at 440 Hz and modulator B at 110 Hz; a ratio of 1
    // puts both at 220 Hz.
    modulatorA.freq(std::fabs(f * subRatio));
    // A zero ratio gives no finite frequency: modulator B then keeps its last one.
    modulatorB.freq(f / subRatio);
}

void QMOscFMThree::clear()
{
    // Resets the crossfade alone; the sines keep their phases until setPhase.
    pairFade.clear();
}

void QMOscFMThree::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    carrierA.domain(d);
    carrierB.domain(d);
    modulatorA.domain(d);
    modulatorB.domain(d);
    stereoCarrierA.domain(d);
    stereoCarrierB.domain(d);
    pairFade.setDomain(d);
}
