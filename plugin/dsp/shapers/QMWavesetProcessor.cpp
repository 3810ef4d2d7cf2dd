/*
 * The channels run separate cores, each with its own zero crossings and choices, while setGain
 * writes one value to both, which they use until its next call.
 */
#include "dsp/shapers/QMWavesetProcessor.h"

void QMWavesetProcessor::reset()
{
    gainSmoother.reset();
    left.reset();
    right.reset();
}

void QMWavesetProcessor::clear()
{
    // gainSmoother is left as it is; clearing restarts only the waveset state.
    left.clear();
    right.clear();
}

void QMWavesetProcessor::setDomain(gam::Domain& d)
{
    left.setDomain(d);
    right.setDomain(d);
    gainSmoother.setDomain(d);
}

void QMWavesetProcessor::setGain(float value)
{
    gainSmoother.setValue(value);
    const float g = gainSmoother.getNextValue();
    left.gain = g;
    right.gain = g;
}

StereoFrame QMWavesetProcessor::processStereo(StereoFrame in)
{
    return {left.processSample(in.left), right.processSample(in.right)};
}

float QMWavesetProcessor::processMono(float in)
{
    return left.processSample(in);
}
