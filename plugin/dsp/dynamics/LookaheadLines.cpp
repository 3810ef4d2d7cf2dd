/*
 * Delays the processed signal and the dry signal by one shared time, through separate pairs of
 * lines. A line advances only when its own process call runs, so the two paths stay lined up only
 * if the owner runs both once per frame. The mono calls use the left line of each pair.
 */
#include "dsp/dynamics/LookaheadLines.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double maxSeconds = 0.2;
} // namespace

void LookaheadLines::reset()
{
    left.reset();
    right.reset();
    dryLeft.reset();
    dryRight.reset();
}

void LookaheadLines::clear()
{
    for (auto* line : {&left, &right, &dryLeft, &dryRight})
        line->clear();
}

void LookaheadLines::setDomain(gam::Domain& d)
{
    left.setDomain(d);
    right.setDomain(d);
    dryLeft.setDomain(d);
    dryRight.setDomain(d);
}

void LookaheadLines::setDelay(double seconds, bool wholeSamples)
{
    // NaN falls to 0 as well.
    const float t = seconds > 0.0 ? float(std::min(seconds, maxSeconds)) : 0.0f;
    left.setDelay(t, wholeSamples);
    right.setDelay(t, wholeSamples);
    dryLeft.setDelay(t, wholeSamples);
    dryRight.setDelay(t, wholeSamples);
}

int LookaheadLines::getLatencySamples() const
{
    // A whole-sample time held in float lands a hair under its integer.
    const double samples = double(left.delaySmoother.target) * left.spu();
    // 0.01 s in float is about 0.0099999998, which at 48 kHz gives 479.99999 samples; the added
    // 0.01 makes that 480, while 10.5 still reports 10.
    return samples > 0.0 ? int(std::floor(samples + 0.01)) : 0;
}

StereoFrame LookaheadLines::processStereo(StereoFrame in)
{
    return {left.process(in.left), right.process(in.right)};
}

float LookaheadLines::processMono(float in)
{
    return left.process(in);
}

StereoFrame LookaheadLines::delayDryStereo(StereoFrame in)
{
    return {dryLeft.process(in.left), dryRight.process(in.right)};
}

float LookaheadLines::delayDryMono(float in)
{
    return dryLeft.process(in);
}
