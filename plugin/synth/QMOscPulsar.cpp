/*
 * Plays a sine through a repeating cosine window and decides once per window whether each channel
 * hears it. windowedSample watches the window phase and calls startWindow at each new cycle, which
 * sets both gates from the Euclidean pattern and a random draw. The gates then hold until the next
 * window, so they switch where the window is close to 0. The tick methods apply the gates to one
 * shared sample.
 */
#include "synth/QMOscPulsar.h"

#include "gam/Phase32.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// The window's cosine runs over 44/7 rather than 2 pi.
constexpr float windowCycle = 44.0f / 7.0f;
// Just under 8, so that mask 1 gives 8.995: nine steps with eight onsets. A full 8 would give
// exactly 9, whose zero fraction would drop the onsets to one.
constexpr float maskSpan = 7.995f;
// The pattern lives in the bits of one word.
constexpr int longestPattern = 32;
} // namespace

// NaN compares unequal to every value, so the first nonzero mask always builds a pattern.
QMOscPulsar::QMOscPulsar() : lastMask(std::numeric_limits<float>::quiet_NaN())
{
    controlLabels = {"TUNE", "WINDOW", "FORMANT", "PROB", "MASK"};
    controlHelp[0] = "Sets the frequency of the internal sine oscillator for each grain.";
    controlHelp[1] = "Sets the rate of generation for new grain windows.";
    controlHelp[2] = "Sets the shape of the grain window.";
    controlHelp[3] = "Sets the likelihood that each window will be silent each cycle.";
    controlHelp[4] = "Generates a Euclidean masking pattern for the window.";
    centredControls[3] = true;
    modeDescription =
        "Pulsar synthesis is a classic mode of granular synthesis. A sine wave oscillator is enveloped by a "
        "series of windows. This windows can be applied uniformly, randomly, or through the use of other "
        "algorithms. In this implementation, the uniform window stream can be masked randomly or through "
        "micro Euclidean rhythms. In stereo mode, the Euclidean mask will be inverted between the two "
        "channels and the random chance will be independent.";
}

int QMOscPulsar::patternLength(float mask)
{
    const float a = mask * maskSpan + 1.0f;
    // Masks outside 0..1 would give no steps or more than a word holds.
    return static_cast<int>(std::clamp(std::ceil(a), 1.0f, static_cast<float>(longestPattern)));
}

int QMOscPulsar::onsetCount(float mask)
{
    const float a = mask * maskSpan + 1.0f;
    const int n = patternLength(mask);
    // The whole part of a sets the length and its fraction the density. Mask 0.45 gives a =
    // 4.59775, so five steps and floor(2.98) = 2 onsets. The clamp keeps at least one onset.
    const float k = std::floor((a - std::floor(a)) * static_cast<float>(n));
    return static_cast<int>(std::clamp(k, 1.0f, static_cast<float>(n)));
}

void QMOscPulsar::buildPattern(float mask)
{
    const int n = patternLength(mask);
    const int k = onsetCount(mask);
    maskLength = n;
    maskBits = 0;
    // Bresenham's spread of k onsets over n steps, the first on step 0.
    int accumulator = n;
    for (int j = 0; j < n; ++j)
    {
        if (accumulator >= n)
        {
            maskBits |= 1u << j;
            // Keeping the remainder spreads the onsets evenly: two onsets over five steps land on
            // steps 0 and 3, giving the bits 9.
            accumulator -= n;
        }
        accumulator += k;
    }
}

void QMOscPulsar::startWindow()
{
    maskStep = (maskStep + 1) % maskLength;
    bool inPattern = true;
    bool outPattern = true;
    const float mask = param3;
    // At exactly 0 the pattern is bypassed and both channels stay open to the random draw.
    if (mask != 0.0f)
    {
        if (mask != lastMask)
        {
            lastMask = mask;
            buildPattern(mask);
        }
        inPattern = ((maskBits >> maskStep) & 1u) != 0;
        // The right channel takes the steps the left one leaves out, so with a mask set the two
        // gates are never open together.
        outPattern = !inPattern;
    }
    const float u1 = random.uniform();
    const float u2 = random.uniform();
    // PROB 0.25 keeps about three windows in four. Separate draws let the channels drop out
    // independently.
    const float keep = 1.0f - param2;
    gateLeft = inPattern && keep > u1;
    gateRight = outPattern && keep > u2;
}

float QMOscPulsar::windowedSample()
{
    const auto a = static_cast<std::int32_t>(windowPhase.phaseI());
    // A phase no larger than one increment means the cycle has just begun. The sign test rejects
    // the upper half of the cycle, which is negative as a signed number.
    if (a >= 0 && static_cast<std::uint32_t>(a) <= windowPhase.incI())
        startWindow();
    // FORMANT 0.5 gives 0.125 * 200 + 1 = 26, so x reaches 1 at a phase of 1/26. The clamp then
    // holds the window near 0 for the rest of the cycle.
    const float shape = param1 * param1 * param1 * 200.0f + 1.0f;
    const float x = shape * windowPhase();
    const float window = (1.0f - std::cos(std::clamp(x, 0.0f, 1.0f) * windowCycle)) * 0.5f;
    return grainSine() * window;
}

float QMOscPulsar::tick()
{
    // Runs even while the gate is closed, since it advances both phases and opens the next window.
    const float v = windowedSample();
    return gateLeft ? v : 0.0f;
}

StereoFrame QMOscPulsar::tickStereo()
{
    // Called once for both channels; a second call would advance the phases twice.
    const float v = windowedSample();
    return {gateLeft ? v : 0.0f, gateRight ? v : 0.0f};
}

void QMOscPulsar::setPhase(float p)
{
    maskStep = 0;
    grainSine.phase(2.0f * p);
    windowPhase.phaseI(gam::round32(static_cast<double>(p) * 4294967296.0));
}

void QMOscPulsar::updatePitch()
{
    const float f = applyDrift();
    grainSine.freq(f);
    // At 200 Hz a ratio of 0.5 starts 100 windows per second without changing the sine's pitch.
    windowPhase.freq(f * subRatio);
}

void QMOscPulsar::clear()
{
    // The gates and the pattern as built; the pattern is rebuilt from the next mask.
    gateLeft = gateRight = true;
    lastMask = std::numeric_limits<float>::quiet_NaN();
    maskBits = 0xFFFFFFFFu;
    maskLength = 8;
}

void QMOscPulsar::setDomain(gam::Domain& d)
{
    QMOscBase::setDomain(d);
    grainSine.domain(d);
    windowPhase.domain(d);
}
