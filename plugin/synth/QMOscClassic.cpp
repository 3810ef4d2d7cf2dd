/*
 * Renders the stereo form of the crossfaded sine, triangle, saw and square voice, and holds the
 * setup that the inline mono tick shares. tickStereo builds a main pair and a SUB pair per
 * channel, then blends them with one set of weights for both sides. Mono ticks do not advance the
 * right-hand generators, so these keep their phase until stereo ticks run or setPhase realigns
 * them.
 */
#include "synth/QMOscClassic.h"

#include "gam/Phase32.h"

QMOscClassic::QMOscClassic()
{
    controlLabels = {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"};
    controlHelp[2] = "Changes the waveform of the primary oscillator from sine to triangle.";
    controlHelp[3] = "Crossfades between the primary oscillator and the SUB oscillator.";
    controlHelp[4] = "Changes the waveform of the SUB oscillator from sawtooth to square.";
    centredControls[1] = centredControls[2] = centredControls[3] = true;
    modeDescription =
        "This mode covers all of the traditional waveforms in subtractive synthesis. There are two "
        "oscillators (main and SUB), each with independent tuning and waveforms. Since everything is based "
        "around crossfading, it is very modulation friendly. In stereo mode, two more oscillators are "
        "introduced, but the tuning controls are swapped for the additional pair.";
}

StereoFrame QMOscClassic::tickStereo()
{
    // A mono tick may have been skipping these two, so the skipping ends before they are ticked
    // directly. The stereo generators need no resume because tick does not skip them.
    subSaw.resume();
    subSquare.resume();
    shapeFade.position.setTarget(param1);
    subShapeFade.position.setTarget(param3);

    const float sineRight = stereoSine();
    const float triRight = stereoTriangle.tri();
    const float sineLeft = mainSine();
    const float triLeft = mainTriangle.tri();
    // One smoother step serves both channels. With a = 0.25, a sine of 0.8 and a triangle of 0.4
    // mix to 0.7.
    const float a = shapeFade.position.getNextValue();
    const StereoFrame main{sineLeft + (triLeft - sineLeft) * a, sineRight + (triRight - sineRight) * a};
    shapeFade.lastOutput = main;

    const float sawRight = stereoSaw.tick();
    const float squareRight = stereoSquare.tick();
    const float sawLeft = subSaw.tick();
    const float squareLeft = subSquare.tick();
    const float b = subShapeFade.position.getNextValue();
    const StereoFrame sub{sawLeft + (squareLeft - sawLeft) * b, sawRight + (squareRight - sawRight) * b};
    subShapeFade.lastOutput = sub;

    const float c = fadeStep(blendFade, param2);
    blendFade.lastOutput = {main.left + (sub.left - main.left) * c,
                            main.right + (sub.right - main.right) * c};
    return blendFade.lastOutput;
}

void QMOscClassic::clear()
{
    // Skipping ends before the integrators are overwritten.
    subSaw.resume();
    subSquare.resume();
    subSaw.integrator = stereoSaw.integrator = subSquare.integrator = stereoSquare.integrator = 0.0f;
    for (auto* fade : {&shapeFade, &subShapeFade, &blendFade})
        fade->clear();
}

void QMOscClassic::setPhase(float p)
{
    subSaw.resume();
    subSquare.resume();
    // Each generator family takes its own phase unit. For p = 0.25 the band-limited ones get pi /
    // 2 radians, the sines 0.5 half-cycles and the triangles 1073741824, a quarter of the 32-bit
    // cycle.
    const float bandLimited = 2.0f * gam::kPi * p;
    subSaw.phase(bandLimited);
    stereoSaw.phase(bandLimited);
    subSquare.phase(bandLimited);
    stereoSquare.phase(bandLimited);
    mainSine.phase(2.0f * p);
    stereoSine.phase(2.0f * p);
    const auto cycles = gam::round32(static_cast<double>(p) * 4294967296.0);
    mainTriangle.phaseI(cycles);
    stereoTriangle.phaseI(cycles);
}

void QMOscClassic::updatePitch()
{
    const float f = applyDrift();
    mainSine.freq(f);
    mainTriangle.freq(f);
    subSaw.setFrequency(f * subRatio);
    subSquare.setFrequency(f * subRatio);
}

void QMOscClassic::updatePitchStereo()
{
    // Runs first because it makes the update's one applyDrift call; frequency is read after it. At
    // 220 Hz with a SUB ratio of 2, the right sine and triangle get 440 Hz and the right saw and
    // square 220 Hz.
    updatePitch();
    const float f = frequency;
    stereoSine.freq(f * subRatio);
    stereoTriangle.freq(f * subRatio);
    stereoSaw.setFrequency(f);
    stereoSquare.setFrequency(f);
}

void QMOscClassic::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    subSaw.domain(d);
    stereoSaw.domain(d);
    subSquare.domain(d);
    stereoSquare.domain(d);
    mainSine.domain(d);
    stereoSine.domain(d);
    mainTriangle.domain(d);
    stereoTriangle.domain(d);
    shapeFade.setDomain(d);
    subShapeFade.setDomain(d);
    blendFade.setDomain(d);
}
