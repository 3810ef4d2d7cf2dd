/*
 * Produces a sample-and-hold voice: three sines advance on every call, but a new output is
 * computed only when the sample clock fires. clockTicks decides that, nextPair shapes and crushes
 * the current sines, and the tick methods blend the pair and store it. Mono and stereo hold
 * separate values, so after a change of mode the other mode's last value plays until the next
 * clock tick.
 */
#include "synth/QMOscCircuitBent.h"

#include "synth/CombiningOperators.h"

#include <algorithm>

namespace
{
// With BLEND within 0..1 the rate formula stays at 0.05 or more; this floor takes over once BLEND
// passes about 1.09.
constexpr double lowestClockRate = 0.01;
}

QMOscCircuitBent::QMOscCircuitBent()
{
    controlLabels = {"TUNE", "SUB", "BLEND", "CRUSH", "SHAPE"};
    controlHelp[2] = "Blends between the main oscillator and a bitwise mix of main and SUB. Additionally, "
                     "this adds a light amount of sample rate manipulation.";
    controlHelp[3] = "Changes the amount of bit destruction on the main oscillator.";
    controlHelp[4] = "Changes the amount of waveshaping on the oscillators.";
    centredControls[1] = true;
    modeDescription = "This is an extremely tangled mode featuring three sine waves that interact in various "
                      "ways, including sample reduction and bitwise mixing.";
    crusher.mode = QMMultimodeBitcrusher::bitXor;
}

bool QMOscCircuitBent::clockTicks()
{
    const float c = rateSine();
    // BLEND 0 keeps the rate at 0.5, while BLEND 1 lets the sine sweep it between 0.05 and 0.95.
    const double rate = static_cast<double>(c) * 0.45 * static_cast<double>(param1) + 0.5;
    sampleClock.rateSmoother.setTarget(static_cast<float>(std::max(rate, lowestClockRate)));
    return sampleClock.advance();
}

void QMOscCircuitBent::nextPair(float mainSample, float subSample, float& k, float& s)
{
    s = shaper.shape(subSample);
    const float m = shaper.shape(mainSample);
    k = crusher.crossfade.mix(m, crusher.processSample(m));
}

float QMOscCircuitBent::tick()
{
    // The sines run on every sample; only the output waits for the clock.
    const float mainSample = mainSine();
    const float subSample = subSine();
    if (!clockTicks())
        return heldMono;
    float k = 0.0f, s = 0.0f;
    nextPair(mainSample, subSample, k, s);
    // The smoother steps only when the clock fires, so a slow clock also slows the BLEND glide.
    blendFade.position.setTarget(param1);
    const float w = blendFade.position.getNextValue();
    heldMono = k + (combine::bitSelectMix(k, s) - k) * w;
    return heldMono;
}

StereoFrame QMOscCircuitBent::tickStereo()
{
    const float mainSample = mainSine();
    const float subSample = subSine();
    if (!clockTicks())
        return heldStereo;
    float k = 0.0f, s = 0.0f;
    nextPair(mainSample, subSample, k, s);
    // The blend smoother advances once per channel.
    blendFade.position.setTarget(param1);
    const float wLeft = blendFade.position.getNextValue();
    blendFade.position.setTarget(param1);
    const float wRight = blendFade.position.getNextValue();
    // Both channels fade from the same crushed main sample, so they are equal while both weights
    // are 0.
    heldStereo = {k + (combine::bitSelectMix(k, s) - k) * wLeft,
                  k + (combine::bitSelectMix(s, k) - k) * wRight};
    return heldStereo;
}

void QMOscCircuitBent::setPhase(float p)
{
    // p counts cycles and the sines take half-cycles: p = 0.25 becomes 0.5.
    mainSine.phase(2.0f * p);
    subSine.phase(2.0f * p);
    rateSine.phase(2.0f * p);
}

void QMOscCircuitBent::updatePitch()
{
    const float f = applyDrift();
    mainSine.freq(f);
    subSine.freq(f * subRatio);
    rateSine.freq(f * subRatio);
    shaper.setAmount(param3);
    crusher.setBits(1.0f - param2);
}

void QMOscCircuitBent::clear()
{
    // Sine phases are left as they are; setPhase sets those.
    heldMono = 0.0f;
    heldStereo = {};
    sampleClock.clear();
    crusher.clear();
    blendFade.clear();
}

void QMOscCircuitBent::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    mainSine.domain(d);
    subSine.domain(d);
    rateSine.domain(d);
    blendFade.setDomain(d);
}

void QMOscCircuitBent::resetState()
{
    crusher.reset();
}
