/*
 * Computes two-operator FM one sample at a time. The modulator ticks first, its output sets the
 * carrier's frequency for the same sample, and the carrier then ticks. Each operator stores a
 * scaled copy of its output, which shifts its phase on the next sample, so the tick order and the
 * stored feedback both shape the sound.
 */
#include "synth/QMOscFM.h"

#include <cmath>

QMOscFM::QMOscFM()
{
    controlLabels = {"CARRIER", "MOD", "INDEX", "MOD FB", "CAR FB"};
    controlHelp[0] = "Sets the frequency of the carrier oscillator.";
    controlHelp[1] = "Sets the frequency of the modulator oscillator.";
    controlHelp[2] = "Sets the depth of frequency modulation.";
    controlHelp[3] = "Sets the depth of self phase-modulation on the modulator oscillator.";
    controlHelp[4] = "Sets the depth of self phase-modulation on the carrier oscillator.";
    modeDescription =
        "Straightforward 2-operator FM synthesis. The two operators additionally have feedback controls for "
        "self phase-modulation. In stereo mode, the modulation signal is inverted between the two channels.";
}

namespace
{
// One sample of op with its phase shifted by the feedback (half-cycles) for this read only.
float tickShifted(gam::Sine<>& op, float shift)
{
    op.phaseAdd(shift);
    const float v = op();
    // Taking the shift back leaves only the sine's normal advance, so feedback does not build up
    // into a pitch change.
    op.phaseAdd(-shift);
    return v;
}
} // namespace

float QMOscFM::tickModulator()
{
    const float m = tickShifted(modulator, 2.0f * modulatorFeedback);
    // The feedback is kept in cycles and doubled to half-cycles when used. At full MOD FB an
    // output of 1 shifts the next read by a quarter cycle.
    modulatorFeedback = param2 * param2 * 0.25f * m;
    return m;
}

float QMOscFM::tickCarrier(gam::Sine<>& op, float& feedback)
{
    const float c = tickShifted(op, 2.0f * feedback);
    feedback = param3 * param3 * 0.25f * c;
    return c;
}

float QMOscFM::tick()
{
    const float f = frequency;
    const float m = tickModulator();
    // At 100 Hz with INDEX 0.5 and m = -1 the sum is 100 - 400 = -300, which plays as 300 Hz.
    carrier.freq(std::fabs(f + 8.0f * param1 * f * m));
    return tickCarrier(carrier, carrierFeedback);
}

StereoFrame QMOscFM::tickStereo()
{
    const float f = frequency;
    const float m = tickModulator();
    const float d = 8.0f * param1 * f * m;
    carrier.freq(std::fabs(f + d));
    stereoCarrier.freq(std::fabs(f - d));
    const float left = tickCarrier(carrier, carrierFeedback);
    const float right = tickCarrier(stereoCarrier, stereoCarrierFeedback);
    return {left, right};
}

void QMOscFM::setPhase(float p)
{
    carrier.phase(2.0f * p);
    modulator.phase(2.0f * p);
    stereoCarrier.phase(2.0f * p);
    // Old feedback would shift the first sample away from the phase just set.
    modulatorFeedback = 0.0f;
    carrierFeedback = 0.0f;
    stereoCarrierFeedback = 0.0f;
}

void QMOscFM::updatePitch()
{
    const float f = applyDrift();
    // The carrier is not tuned here because the ticks set its frequency on each sample.
    modulator.freq(f * subRatio);
}

void QMOscFM::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    carrier.domain(d);
    modulator.domain(d);
    stereoCarrier.domain(d);
}
