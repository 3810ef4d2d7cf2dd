/*
 * Sends each frame through the algorithm that mode selects, then folds the result to mono if
 * monoPreview is set. Every algorithm reads width afresh per frame; those with a smoother set its
 * target and take one step, so a smoother stands still while other modes run. The two delay modes
 * share one line and smoother, and the two EQ modes share both equalizers, so state carries over
 * between the modes of a pair.
 */
#include "dsp/utilities/QMStereoWidener.h"

#include <algorithm>
#include <cmath>

namespace
{
// Must stay below the 0.1 s that the delay line is built for.
constexpr float maxMicroDelaySeconds = 0.01f;
// At full width the pitch ratios are 1.01 and 0.99, about 17 cents up and down.
constexpr float maxDetune = 0.01f;

// High-band gain for one side of the EQ modes: flat at 0.5, 8 at 1, 0 at 0.
float highBandGain(float v)
{
    if (v <= 0.5f)
        return 2.0f * v;
    // Maps 0.5..1 to 0..1, so the square joins the straight part at gain 1: v = 0.75 gives u = 0.5
    // and a gain of 2.75.
    const float u = 2.0f * v - 1.0f;
    return u * u * 7.0f + 1.0f;
}
} // namespace

QMStereoWidener::QMStereoWidener()
{
    for (QMPitchShifter* shifter : {&pitchUp, &pitchDown})
    {
        shifter->windowSeconds = 0.01f;
        shifter->windowRandomness = 0.0f;
    }
}

void QMStereoWidener::reset()
{
    delaySmoother.reset();
    rotationSmoother.reset();
    polaritySmoother.reset();
    eqA.reset();
    eqB.reset();
}

void QMStereoWidener::setDomain(gam::Domain& d)
{
    microDelay.domain(d);
    msEncoder.setDomain(d);
    delaySmoother.setDomain(d);
    rotationSmoother.setDomain(d);
    polaritySmoother.setDomain(d);
    pitchUp.setDomain(d);
    pitchDown.setDomain(d);
    eqA.setDomain(d);
    eqB.setDomain(d);
}

void QMStereoWidener::seed(std::uint32_t s)
{
    pitchUp.seed(s);
    pitchDown.seed(s + 1u);
}

void QMStereoWidener::updateEqGains()
{
    // The two sides mirror each other around 0.5, where both are flat: width 0.75 gives 2.75 here
    // and 0.5 for the other.
    eqA.setBandGains(1.0f, 1.0f, highBandGain(width));
    eqB.setBandGains(1.0f, 1.0f, highBandGain(1.0f - width));
}

float QMStereoWidener::delayed(float x)
{
    delaySmoother.setTarget(width * maxMicroDelaySeconds);
    // The line reads before it writes: below one sample it would blend in the
    // oldest sample of the ring, a tenth of a second back.
    const double seconds = std::max(double(delaySmoother.getNextValue()), microDelay.ups());
    microDelay.delay(seconds);
    return microDelay(x);
}

StereoFrame QMStereoWidener::process(StereoFrame in)
{
    const float v = width;
    switch (mode)
    {
    case lrEq:
        updateEqGains();
        return {eqA.processMono(in.left), eqB.processMono(in.right)};
    case msEq:
    {
        updateEqGains();
        // With flat gains the round trip restores the input: m - s is left and m + s is right.
        const float m = eqA.processMono((in.left + in.right) * 0.5f);
        const float s = eqB.processMono((in.right - in.left) * 0.5f);
        return {m - s, m + s};
    }
    case polarity:
    {
        // Each side loses a share of the other: at width 1 the outputs are left - right and right
        // - left, so equal channels cancel.
        polaritySmoother.setTarget(-v);
        const float e = polaritySmoother.getNextValue();
        return {in.left + e * in.right, in.right + e * in.left};
    }
    case microDelayLeft:
        // At width 0 the one-sample floor in delayed() would still shift this channel against the
        // other, so the frame skips the line.
        if (v == 0.0f)
            return in;
        return {delayed(in.left), in.right};
    case microDelayRight:
        if (v == 0.0f)
            return in;
        return {in.left, delayed(in.right)};
    case rotation:
    {
        // The angle is v x 90 - 45 taken as radians, not degrees.
        rotationSmoother.setTarget(v * 90.0f - 45.0f);
        const float a = rotationSmoother.getNextValue();
        const float c = std::cos(a);
        const float s = std::sin(a);
        return {in.left * c - in.right * s, in.left * s + in.right * c};
    }
    case microPitch:
    {
        // Without this, width 0 would still mix in the output of the shifters at ratio 1.
        if (v == 0.0f)
            return in;
        const float e = v * maxDetune;
        pitchUp.setPitchRatio(1.0f + e);
        pitchDown.setPitchRatio(1.0f - e);
        return {0.5f * in.left + 0.5f * pitchUp.process(in.left),
                0.5f * in.right + 0.5f * pitchDown.process(in.right)};
    }
    default:
        msEncoder.width.setTarget(v);
        return msEncoder.processStereo(in);
    }
}

StereoFrame QMStereoWidener::processStereo(StereoFrame in)
{
    const StereoFrame out = process(in);
    if (!monoPreview)
        return out;
    // The fold comes after the widening, so it lets one hear what the chosen mode does to a mono
    // sum.
    const float m = (out.left + out.right) / 2.0f;
    return {m, m};
}
