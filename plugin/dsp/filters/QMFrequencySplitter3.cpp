/*
 * Splits the input at the low crossover, then passes each half through the high crossover, which
 * yields three bands that are gained and summed. Each process call updates both designs before
 * split runs, because split reads the kept designs and steps no smoother itself. Mono uses channel
 * 0, so it shares its filter states with the left side of stereo.
 */
#include "dsp/filters/QMFrequencySplitter3.h"

// Modes outside 0 to 3 become 3: both -1 and 7 select the steepest slope.
QMFrequencySplitter3::QMFrequencySplitter3(float lowHz, float highHz, int slopeMode)
    : lowCrossoverSmoother(100.0f / 44100.0f, lowHz), highCrossoverSmoother(100.0f / 44100.0f, highHz),
      mode(slopeMode >= 0 && slopeMode <= 3 ? slopeMode : 3)
{
}

void QMFrequencySplitter3::reset()
{
    lowCrossoverSmoother.reset();
    highCrossoverSmoother.reset();
    lowGain.reset();
    midGain.reset();
    highGain.reset();
}

void QMFrequencySplitter3::clearSections()
{
    for (auto* chain : {&inputLow, &inputHigh, &lowLow, &lowHigh, &upperHigh, &upperLow})
        chain->clear();
}

void QMFrequencySplitter3::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    for (auto* s : {&lowCrossoverSmoother, &highCrossoverSmoother, &lowGain, &midGain, &highGain})
        s->setDomain(d);
}

void QMFrequencySplitter3::setCrossoverFrequencies(float lowHz, float highHz)
{
    lowCrossoverSmoother.setTarget(lowHz);
    highCrossoverSmoother.setTarget(highHz);
}

void QMFrequencySplitter3::setBandGains(float low, float mid, float high)
{
    lowGain.setTarget(low);
    midGain.setTarget(mid);
    highGain.setTarget(high);
}

void QMFrequencySplitter3::updateDesigns()
{
    const double rate = spu();
    lowKept.update(lowCrossoverSmoother.getNextValue(), rate, mode);
    highKept.update(highCrossoverSmoother.getNextValue(), rate, mode);
}

QMFrequencySplitter3::Bands QMFrequencySplitter3::split(int ch, float x)
{
    const auto& lowDesign = lowKept.design;
    const auto& highDesign = highKept.design;
    // The low design's section count serves the chains of both designs, which updateDesigns
    // refreshes with the same mode.
    const int n = lowDesign.sections;
    const float L = inputLow.process(lowDesign.lowPass, n, ch, x);
    if (mode == 0)
    {
        // First-order pairs sum to an all-pass only as LP - HP, so the high
        // side is inverted and the mid band comes out inverted.
        const float low =
            lowLow.process(highDesign.lowPass, n, ch, L) - lowHigh.process(highDesign.highPass, n, ch, L);
        const float H = -inputHigh.process(lowDesign.highPass, n, ch, x);
        const float high = -upperHigh.process(highDesign.highPass, n, ch, H);
        // H is already negated, so mid stays inverted while high, negated twice, comes out
        // upright. At unity gains the sum factors into (LP - HP) at the low crossover times (LP -
        // HP) at the high one.
        const float mid = upperLow.process(highDesign.lowPass, n, ch, H);
        return {low, mid, high};
    }
    const float low =
        lowLow.process(highDesign.lowPass, n, ch, L) + lowHigh.process(highDesign.highPass, n, ch, L);
    // Mid plus high carries the high crossover's phase shift; L gets the same shift above by
    // passing both halves and being summed again.
    const float H = inputHigh.process(lowDesign.highPass, n, ch, x);
    const float high = upperHigh.process(highDesign.highPass, n, ch, H);
    const float mid = upperLow.process(highDesign.lowPass, n, ch, H);
    return {low, mid, high};
}

float QMFrequencySplitter3::processMono(float& x, float& low, float& mid, float& high)
{
    updateDesigns();
    const Bands b = split(0, x);
    low = b.low * lowGain.getNextValue();
    mid = b.mid * midGain.getNextValue();
    high = b.high * highGain.getNextValue();
    x = low + mid + high;
    return x;
}

StereoFrame QMFrequencySplitter3::processStereo(StereoFrame& frame, StereoFrame& low, StereoFrame& mid,
                                                StereoFrame& high)
{
    updateDesigns();
    const Bands l = split(0, frame.left);
    const Bands r = split(1, frame.right);
    // Gains step once per frame, after both channels are split, and apply equally to left and
    // right.
    const float gl = lowGain.getNextValue();
    const float gm = midGain.getNextValue();
    const float gh = highGain.getNextValue();
    low = {l.low * gl, r.low * gl};
    mid = {l.mid * gm, r.mid * gm};
    high = {l.high * gh, r.high * gh};
    frame = {low.left + mid.left + high.left, low.right + mid.right + high.right};
    return frame;
}
