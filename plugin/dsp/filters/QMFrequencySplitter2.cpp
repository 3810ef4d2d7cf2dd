/*
 * Splits a signal into a low and a high band and rebuilds the output as the sum of the gained
 * bands. Each process call first steps the crossover smoother and refreshes the shared design,
 * then filters, so it must run once per sample frame. Mono runs channel 0 of both chains, the same
 * states as the left side of stereo.
 */
#include "dsp/filters/QMFrequencySplitter2.h"

QMFrequencySplitter2::QMFrequencySplitter2(float crossoverHz, int slopeMode)
    : crossoverSmoother(100.0f / 44100.0f, crossoverHz),
      mode(slopeMode == 1 || slopeMode == 2 ? slopeMode : 3)
{
}

void QMFrequencySplitter2::reset()
{
    crossoverSmoother.reset();
    lowGain.reset();
    highGain.reset();
}

void QMFrequencySplitter2::clearSections()
{
    lowChain.clear();
    highChain.clear();
}

void QMFrequencySplitter2::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    crossoverSmoother.setDomain(d);
    lowGain.setDomain(d);
    highGain.setDomain(d);
}

void QMFrequencySplitter2::updateDesign()
{
    kept.update(crossoverSmoother.getNextValue(), spu(), mode);
}

float QMFrequencySplitter2::processMono(float& x, float& low, float& high)
{
    updateDesign();
    const auto& design = kept.design;
    low = lowChain.process(design.lowPass, design.sections, 0, x) * lowGain.getNextValue();
    high = highChain.process(design.highPass, design.sections, 0, x) * highGain.getNextValue();
    x = low + high;
    return x;
}

StereoFrame QMFrequencySplitter2::processStereo(StereoFrame& frame, StereoFrame& low, StereoFrame& high)
{
    updateDesign();
    const auto& design = kept.design;
    // Each gain is read once per frame, so left and right get the same value and the smoother
    // advances one step, not two.
    const float gl = lowGain.getNextValue();
    const float gh = highGain.getNextValue();
    low.left = lowChain.process(design.lowPass, design.sections, 0, frame.left) * gl;
    low.right = lowChain.process(design.lowPass, design.sections, 1, frame.right) * gl;
    high.left = highChain.process(design.highPass, design.sections, 0, frame.left) * gh;
    high.right = highChain.process(design.highPass, design.sections, 1, frame.right) * gh;
    frame = {low.left + high.left, low.right + high.right};
    return frame;
}
