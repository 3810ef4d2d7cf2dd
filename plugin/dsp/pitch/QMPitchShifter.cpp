/*
 * Shifts pitch by sweeping two taps along one delay line and mixing them through the reader. Each
 * sample is written first, then the sweep rate, the windows and the tap positions are updated, and
 * only then are the taps read. Ratio and window changes therefore reach the sweep rate on the next
 * sample.
 */
#include "dsp/pitch/QMPitchShifter.h"

#include "dsp/filters/FilterMath.h"
#include "gam/Phase32.h"
#include "gam/SeedSequence.h"

#include <algorithm>

namespace
{
constexpr float fixedSweepHz = 10.0f;

int signOf(float v)
{
    return (v > 0.0f) - (v < 0.0f);
}
} // namespace

QMPitchShifter::QMPitchShifter(float maxDelaySeconds)
    : line(maxDelaySeconds, 2), random(gam::SeedSequence::next()), maxDelay(maxDelaySeconds)
{
}

void QMPitchShifter::clear()
{
    line.zero();
    reader.clear();
}

void QMPitchShifter::setDomain(gam::Domain& d)
{
    line.domain(d);
    reader.setDomain(d);
}

void QMPitchShifter::updateSweepRate()
{
    // A ratio of 0.5 with a 0.05 s window sweeps at 10 Hz, so the delay grows by 0.5 s per second
    // and playback runs at half speed. Ratios above 1 give a negative rate and a shrinking delay.
    sweepRate = fixedRate ? (1.0f - pitchRatio) * fixedSweepHz : (1.0f - pitchRatio) / windowSeconds;
}

float QMPitchShifter::randomWindow()
{
    const float u = gam::unitPhase(random());
    return (u * windowRandomness + 1.0f) * windowSeconds;
}

void QMPitchShifter::followPhase(int tap, float phase, int& sign, int& lastSign, float& lastPhase,
                                 float& windowLength)
{
    sign = signOf(phase - lastPhase);
    // The window is redrawn only when the phase changes direction, as it does at a wrap; a new
    // length in mid-ramp would make the delay jump.
    if (sign != lastSign)
        windowLength = randomWindow();
    lastSign = sign;
    lastPhase = phase;
    line.setTap(tap, double(std::clamp(phase * windowLength, minDelay, maxDelay)));
}

void QMPitchShifter::advanceTaps()
{
    updateSweepRate();
    reader.setFrequency(sweepRate);
    reader.stepWindows();
    followPhase(0, reader.phase1(), sign1, lastSign1, lastPhase1, windowLength1);
    followPhase(1, reader.phase2(), sign2, lastSign2, lastPhase2, windowLength2);
}

float QMPitchShifter::process(float x)
{
    line.write(filtermath::flush(x));
    advanceTaps();
    return reader.mixTaps(line.readTap(0), line.readTap(1));
}
