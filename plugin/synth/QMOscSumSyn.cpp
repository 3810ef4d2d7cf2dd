/*
 * Divides a blend of saw and phase-modulated sine, offset by a difference-frequency sine, by a
 * moving denominator and takes the sine of the quotient. updatePitch prepares the frequencies and
 * brightness, stepCore advances the oscillators once per frame, and the ticks do the division. The
 * last usable denominators are kept between samples, one per channel.
 */
#include "synth/QMOscSumSyn.h"

#include "gam/FastTrig.h"

#include <cmath>

QMOscSumSyn::QMOscSumSyn()
{
    controlLabels = {"TUNE", "SUB", "BRIGHT", "PM", "BLEND"};
    controlHelp[2] = "This is a complex parameter that changes the timbre of the output through various "
                     "internal interactions.";
    controlHelp[3] =
        "Sets the depth of phase-modulation for the primary sine waveform from the second sine oscillator.";
    controlHelp[4] =
        "Crossfade between a phase-modulated sine and a stable saw waveform for the primary oscillator.";
    centredControls[3] = true;
    modeDescription = "This mode is an implementation of Summation Synthesis. This implementation features a "
                      "lot of our own modifications. In this mode, three sine waves are used to create "
                      "extremely complex timbres through a deep mix of phase modulation and wave shaping.";
}

float QMOscSumSyn::guarded(float d, float& last)
{
    // The comparison is also false for NaN, so a NaN divisor falls back to the stored one too.
    if (std::fabs(d) >= smallestDenominator)
        last = d;
    return last;
}

QMOscSumSyn::Core QMOscSumSyn::stepCore()
{
    const float c = sineC();
    // Accumulated phase modulation, in the sine's half-cycles.
    const float pm = c * param2;
    // The cube keeps the sign of pm, so the phase is pushed both forwards and back. With c = 1 and
    // param2 = 0.5 the push is 0.2 x 0.125 = 0.025 half-cycles in this sample.
    sineA.phaseAdd(0.2f * pm * pm * pm);
    const float a = sineA();
    const float s = stableSaw.tick();
    blendFade.position.setTarget(param3);
    const float w = blendFade.position.getNextValue();
    // param3 = 0 leaves the saw alone, 1 the modulated sine.
    const float mix = s + (a - s) * w;
    const float b = sineB();
    return {c, mix, b};
}

float QMOscSumSyn::tick()
{
    const Core k = stepCore();
    const float d = guarded(brightness * brightness + 1.0f - 2.0f * brightness * k.c, lastDenominator);
    // The outer sine holds the output within -1..1 however large the quotient grows.
    return std::sin((k.mix - brightness * k.b) / d);
}

StereoFrame QMOscSumSyn::tickStereo()
{
    const Core k = stepCore();
    const float d = guarded(brightness * brightness + 1.0f - 2.0f * brightness * k.c, lastDenominator);
    const float n = brightness * k.b;
    // The flipped sign mirrors the left divisor: at brightness 0.5 and c = 1 the left is 0.25 and
    // the right 2.25. Its own fallback value keeps the channels independent.
    const float dRight =
        guarded(brightness * brightness + 1.0f + 2.0f * brightness * k.c, lastStereoDenominator);
    return {std::sin((k.mix - n) / d), std::sin((k.mix + n) / dRight)};
}

void QMOscSumSyn::setPhase(float p)
{
    // Fallbacks return to 1 so that a restart doesn't depend on what was played before.
    lastDenominator = 1.0f;
    lastStereoDenominator = 1.0f;
    sineA.phase(2.0f * p);
    sineB.phase(2.0f * p);
    sineC.phase(2.0f * p);
    // The saw takes radians, the sines half-cycles: p = 0.5 is pi here and 1 above.
    stableSaw.phase(2.0f * gam::kPi * p);
}

void QMOscSumSyn::updatePitch()
{
    const float f = applyDrift();
    sineA.freq(f);
    sineC.freq(f * subRatio);
    stableSaw.setFrequency(f);
    // At f = 200 and subRatio = 1.5 this is |200 - 300| = 100 Hz; at a ratio of 1 it is 0 and
    // sineB stands still.
    sineB.freq(std::fabs(f - f * subRatio));
    // For param1 within 0..1 brightness stays at or below 0.5, so the divisor can't fall below (1
    // - 0.5)^2 = 0.25.
    brightness = param1 * param1 * 0.5f;
}

void QMOscSumSyn::clear()
{
    stableSaw.integrator = 0.0f;
    blendFade.clear();
}

void QMOscSumSyn::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    sineA.domain(d);
    sineB.domain(d);
    sineC.domain(d);
    stableSaw.domain(d);
    blendFade.setDomain(d);
}
