/*
 * Shapes and splits a sine, with both amounts rewritten on every sample from a second oscillator.
 * Each tick calls modulate first, because it leaves its results in shaper and splitAmount for the
 * tick to use. Frequencies change only in updatePitch, whereas the three depth and wave parameters
 * are read per sample.
 */
#include "synth/QMOscSubliminal.h"

#include "synth/VeskSplit.h"

QMOscSubliminal::QMOscSubliminal()
{
    controlLabels = {"TUNE", "MOD", "SHAPE", "SPLIT", "WAVE"};
    controlHelp[1] =
        "Change the frequency of the modulator oscillator as an offset of the primary oscillator.";
    controlHelp[2] =
        "Change how much the modulating oscillator affects the waveshape of the primary oscillator.";
    controlHelp[3] =
        "Change how much the modulating oscillator affects the Vesk Split of the primary oscillator.";
    controlHelp[4] = "Morphs the modulating oscillator between a sine and an anti-aliased square.";
    centredControls[3] = true;
    modeDescription =
        "This mode is a mashup of AM synthesis and our Vesk distortion. The primary oscillator is a sine "
        "wave that runs through the Vesk algorithm. The MOD oscillator is a secondary oscillator that "
        "changes the Vesk parameters at audio rate. In stereo mode, the second instance of Vesk has a "
        "different signal path to create a slight variation on the sound.";
}

void QMOscSubliminal::modulate()
{
    const float ms = modSine();
    const float mq = modSquare.tick();
    // param3 = 0 gives the pure sine and 1 the pure square. Both generators step whatever the
    // blend, so neither stalls while it is faded out.
    const float mod = ms + (mq - ms) * param3;
    // The modulator swings both ways, so with the sine alone the amount runs between -param1 and
    // +param1.
    shaper.setAmount(mod * param1);
    splitAmount = vesksplit::signedSquare(mod * param2);
}

float QMOscSubliminal::tick()
{
    modulate();
    return vesksplit::split(shaper.shape(primarySine()), splitAmount);
}

StereoFrame QMOscSubliminal::tickStereo()
{
    modulate();
    const float y = primarySine();
    // Both channels start from one primary sample; only the order of shaping and splitting tells
    // them apart.
    return {vesksplit::split(shaper.shape(y), splitAmount), shaper.shape(vesksplit::split(y, splitAmount))};
}

void QMOscSubliminal::setPhase(float p)
{
    // The square keeps its phase.
    primarySine.phase(2.0f * p);
    // Sine phases count half-cycles: p = 0.25, a quarter cycle, becomes 0.5.
    modSine.phase(2.0f * p);
}

void QMOscSubliminal::updatePitch()
{
    const float f = applyDrift();
    primarySine.freq(f);
    const float m = f * subRatio;
    modSine.freq(m);
    modSquare.setFrequency(m);
}

void QMOscSubliminal::clear()
{
    // Only the square's integrator is emptied; the oscillators keep their phases.
    modSquare.integrator = 0.0f;
}

void QMOscSubliminal::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    primarySine.domain(d);
    modSine.domain(d);
    modSquare.domain(d);
}
