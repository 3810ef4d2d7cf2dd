/*
 * Splits the input into two bands and sends each through all-passes whose coefficient swings with
 * its own rotor sine, then sums them with opposite tremolo on left and right. Each sample first
 * steps the speed smoothers and retunes both oscillators, and only then reads them. One depth
 * value per sample scales both the coefficient swing and the tremolo. Filter states are flushed
 * after every stage, because they feed back into the next sample.
 */
#include "dsp/modeffects/QMRotarySpeaker.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>

namespace
{
// A decaying all-pass state is dropped before it turns subnormal.
void settle(QMFirstOrderFilter& f)
{
    f.x1L = filtermath::flush(f.x1L);
    f.x1R = filtermath::flush(f.x1R);
    f.y1L = filtermath::flush(f.y1L);
    f.y1R = filtermath::flush(f.y1R);
}

// The all-pass (c + z^-1) / (1 + c z^-1).
StereoFrame allPassStereo(QMFirstOrderFilter& f, StereoFrame x, float c)
{
    const StereoFrame y = f.processStereo(x, c, 1.0f, c);
    settle(f);
    return y;
}

float allPassMono(QMFirstOrderFilter& f, float x, float c)
{
    const float y = f.processMono(x, c, 1.0f, c);
    settle(f);
    return filtermath::flush(y);
}
} // namespace

QMRotarySpeaker::QMRotarySpeaker()
{
    speed.setTarget(5.0f);
}

void QMRotarySpeaker::reset()
{
    speed.reset();
    depth.reset();
    lowRotor.reset();
    highRotor.reset();
    for (auto& s : lowStages)
        s.reset();
    for (auto& s : highStages)
        s.reset();
    splitter.reset();
}

void QMRotarySpeaker::clearStates()
{
    // Only the audio memory is emptied: the smoothers and the rotor phases run on, so the rotors
    // neither jump nor restart.
    for (auto& s : lowStages)
        s.x1L = s.x1R = s.y1L = s.y1R = 0.0;
    for (auto& s : highStages)
        s.x1L = s.x1R = s.y1L = s.y1R = 0.0;
    splitter.clearSections();
}

void QMRotarySpeaker::setDomain(gam::Domain& d)
{
    lowRotorOscillator.domain(d);
    highRotorOscillator.domain(d);
    speed.setDomain(d);
    depth.setDomain(d);
    lowRotor.setDomain(d);
    highRotor.setDomain(d);
    splitter.setDomain(d);
    for (auto& s : lowStages)
        s.setDomain(d);
    for (auto& s : highStages)
        s.setDomain(d);
}

void QMRotarySpeaker::setDepth(float x)
{
    // The bound matters beyond loudness: depth also scales the all-pass coefficients, which must
    // stay inside -1..1 for the stages to be stable.
    depth.setTarget(std::clamp(x, 0.0f, 1.0f));
}

void QMRotarySpeaker::turnRotors()
{
    // Two smoothers in series: the speed smoother takes up a new command, and each rotor then
    // chases its output with its own inertia. A settled speed of 5 Hz turns the low rotor at 5 Hz
    // and the high one at 5.05 Hz, so the two drift slowly out of phase.
    const float s = speed.getNextValue();
    lowRotor.setTarget(s);
    highRotor.setTarget(highRotorRatio * s);
    lowRotorOscillator.freq(lowRotor.getNextValue());
    highRotorOscillator.freq(highRotor.getNextValue());
}

StereoFrame QMRotarySpeaker::processStereo(StereoFrame in)
{
    turnRotors();
    StereoFrame low, high;
    splitter.processStereo(in, low, high);

    const float d = depth.getNextValue();
    const float gL = d * lowRotorOscillator();
    // At full depth the low coefficient moves between -0.96 and -0.88, and the high one below
    // between -0.95 and -0.55.
    const float cL = gL * lowSwing + lowCentre;
    for (auto& s : lowStages)
        low = allPassStereo(s, low, cL);

    const float gH = highRotorOscillator() * d;
    const float cH = gH * highSwing + highCentre;
    for (auto& s : highStages)
        high = allPassStereo(s, high, cH);

    // With gH at 1 the high band reaches the left at 0.75 and the right at 0.25; at -1 the two
    // swap. At depth 0 both bands pass at one half.
    const float left = ((1.0f + gH / 2.0f) * high.left + (1.0f + gL / 2.0f) * low.left) / 2.0f;
    const float right = ((1.0f - gH / 2.0f) * high.right + (1.0f - gL / 2.0f) * low.right) / 2.0f;
    return {filtermath::flush(left), filtermath::flush(right)};
}

float QMRotarySpeaker::processMono(float x)
{
    turnRotors();
    float low = 0.0f, high = 0.0f;
    splitter.processMono(x, low, high);

    const float d = depth.getNextValue();
    const float gL = d * lowRotorOscillator();
    const float cL = gL * lowSwing + lowCentre;
    for (auto& s : lowStages)
        low = allPassMono(s, low, cL);

    const float gH = highRotorOscillator() * d;
    const float cH = gH * highSwing + highCentre;
    for (auto& s : highStages)
        high = allPassMono(s, high, cH);

    // Mono takes the left output's signs; summing both sides would cancel the tremolo.
    return filtermath::flush(((1.0f + gL / 2.0f) * low + (1.0f + gH / 2.0f) * high) / 2.0f);
}
