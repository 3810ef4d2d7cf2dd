/*
 * Computes three-operator FM with the modulators evaluated from the top down. modulation ticks
 * operator 3, retunes and ticks operator 2, and returns two offsets in Hz; the tick methods add
 * these to frequency and tick the carrier. It advances both modulators, so it must run exactly
 * once per sample, in stereo too.
 */
#include "synth/QMOscFMTwo.h"

#include <cmath>

QMOscFMTwo::QMOscFMTwo()
{
    controlLabels = {"CARRIER", "MOD", "2 > 1", "3 > 1", "3 > 2"};
    controlHelp[0] = "Sets the frequency of the carrier oscillator (oscillator 1).";
    controlHelp[1] = "Sets the frequency of the two modulator oscillators (oscs 2 and 3). The two modulators "
                     "are set in opposite directions as offsets from the carrier.";
    controlHelp[2] = "Sets the depth of frequency modulation from operator 2 to the carrier.";
    controlHelp[3] = "Sets the depth of frequency modulation from operator 3 to the carrier.";
    controlHelp[4] = "Sets the depth of frequency modulation from operator 3 to operator 2.";
    modeDescription = "Three operator FM synthesis. The two modulating oscillators share one frequency "
                      "control that affects them differently.";
}

QMOscFMTwo::Offsets QMOscFMTwo::modulation()
{
    const float f = frequency;
    const float o3 = operator3();
    // Operator 2 is bent in proportion to its own frequency. At 200 Hz with 3 > 2 at 0.5 and o3 =
    // -1, the factor is 1 - 2 = -1, which plays as 200 Hz.
    operator2.freq(std::fabs(operator2Frequency * (1.0f + 8.0f * param3 * param3 * o3)));
    const float o2 = operator2();
    return {8.0f * param1 * param1 * f * o2, 8.0f * param2 * param2 * f * o3};
}

float QMOscFMTwo::tick()
{
    const auto d = modulation();
    operator1.freq(std::fabs(frequency + d.fromOperator2 + d.fromOperator3));
    return operator1();
}

StereoFrame QMOscFMTwo::tickStereo()
{
    const auto m = modulation();
    const float d = m.fromOperator2 + m.fromOperator3;
    operator1.freq(std::fabs(frequency + d));
    // The same offset is subtracted here, so the channels match whenever it is 0 and the carriers'
    // phases agree.
    stereoOperator1.freq(std::fabs(frequency - d));
    const float left = operator1();
    const float right = stereoOperator1();
    return {left, right};
}

void QMOscFMTwo::setPhase(float p)
{
    operator1.phase(2.0f * p);
    operator2.phase(2.0f * p);
    operator3.phase(2.0f * p);
    stereoOperator1.phase(2.0f * p);
}

void QMOscFMTwo::updatePitch()
{
    const float f = applyDrift();
    // Stored instead of set on the sine, because modulation retunes operator 2 from this value on
    // every sample.
    operator2Frequency = f * subRatio;
    // A zero ratio gives no finite frequency: operator 3 then keeps its last one.
    operator3.freq(f / subRatio);
}

void QMOscFMTwo::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    operator1.domain(d);
    operator2.domain(d);
    operator3.domain(d);
    stereoOperator1.domain(d);
}
