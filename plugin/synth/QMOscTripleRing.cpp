/*
 * Ring-modulates three sines and shapes the result. Both ticks step each sine once and pass the
 * samples through ring and the shaper. The frequencies and shape amount wait for updatePitch,
 * while the digital-to-analog blend is read per sample. In stereo the third sine has two jobs: it
 * pans the second and is also a ring input.
 */
#include "synth/QMOscTripleRing.h"

#include "synth/CombiningOperators.h"

namespace
{
constexpr int balanceLaw = 2;
}

QMOscTripleRing::QMOscTripleRing()
{
    controlLabels = {"SINE 1", "SINE 2", "SINE 3", "ANALOG", "SHAPE"};
    controlHelp[0] = "Sets the frequency of the first sine oscillator.";
    controlHelp[1] = "Sets the frequency of the second sine oscillator as an interval from the first.";
    controlHelp[2] = "Sets the frequency of the third sine oscillator as a percentage of the first.";
    controlHelp[3] = "Crossfade between a digital multiplication ring modulator model and a more analog one "
                     "based on diode simulation.";
    controlHelp[4] = "Applies a Vesk waveshaper to the final waveform mix.";
    centredControls[1] = true;
    modeDescription =
        "This simple algorithm takes three sine waves and ring modulates them together. Despite its "
        "simplicity, it can create a wide range of timbres that compare to FM synthesis. In stereo mode, the "
        "third sine oscillator is used to pan the final waveform around the stereo field.";
    ringPanner.setPanLaw(balanceLaw);
}

float QMOscTripleRing::ring(float a, float b, float c) const
{
    const float digital = a * b * c;
    const float analog = combine::diodeRing(combine::diodeRing(a, b), c);
    // Squaring keeps the diode sound low over the first half of the control: 0.5 mixes in only
    // 0.25 of it.
    return digital + (analog - digital) * (param2 * param2);
}

float QMOscTripleRing::tick()
{
    const float a = sine1();
    const float b = sine2();
    const float c = sine3();
    return shaper.shape(ring(a, b, c));
}

StereoFrame QMOscTripleRing::tickStereo()
{
    const float a = sine1();
    const float b = sine2();
    const float c = sine3();
    // The position follows an oscillator, so it jumps to each sample; gliding there would lag
    // behind the sine.
    ringPanner.pan.jumpTo(c);
    // The second sine enters both inputs and comes back at two levels, which is the only
    // difference between the two rings below.
    const StereoFrame panned = ringPanner.process({b, b});
    return shaper.processStereo(ring(a, panned.left, c), ring(a, panned.right, c));
}

void QMOscTripleRing::setPhase(float p)
{
    sine1.phase(2.0f * p);
    sine2.phase(2.0f * p);
    sine3.phase(2.0f * p);
}

void QMOscTripleRing::updatePitch()
{
    const float f = applyDrift();
    sine1.freq(f);
    sine2.freq(f * subRatio);
    // param1 multiplies the main frequency directly: 0.25 at 400 Hz gives 100 Hz, and 0 freezes
    // the third sine at its current phase.
    sine3.freq(f * param1);
    shaper.setAmount(param3);
}

void QMOscTripleRing::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    sine1.domain(d);
    sine2.domain(d);
    sine3.domain(d);
    ringPanner.setDomain(d);
}

void QMOscTripleRing::resetState()
{
    // Only the panner is reset; the sines run on, and setPhase is what realigns them.
    ringPanner.reset();
}
