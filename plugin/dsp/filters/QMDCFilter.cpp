/*
 * Runs a DC blocker per channel and crossfades between the input and the blocked signal. The
 * blockers run even while bypassed. Their state therefore keeps following the input, and switching
 * on does not start from a stale one.
 */
#include "dsp/filters/QMDCFilter.h"

#include <cmath>

namespace
{
// A blocker's state decays geometrically in silence; stopping it here keeps
// it (and the output) out of the subnormal range.
inline float filterAndFlush(gam::BlockDC<float>& blocker, float x)
{
    const float y = blocker(x);
    // y is already computed, so zeroing the state affects only later samples.
    if (std::fabs(blocker.state()) < 1.0e-20f)
        blocker.zero();
    return std::fabs(y) < 1.0e-30f ? 0.0f : y;
}
} // namespace

QMDCFilter::QMDCFilter()
{
    bypass.switchTo(1.0f);
}

// Leaves the blockers' state alone; clear is what zeroes it.
void QMDCFilter::reset()
{
    bypass.reset();
}

void QMDCFilter::clear()
{
    blockerLeft.zero();
    blockerRight.zero();
}

void QMDCFilter::setDomain(gam::Domain& d)
{
    blockerLeft.domain(d);
    blockerRight.domain(d);
    bypass.setDomain(d);
}

StereoFrame QMDCFilter::filterStereo(StereoFrame in)
{
    // Holds the frame from before the crossfade; filterMono does not update it.
    lastFiltered = {filterAndFlush(blockerLeft, in.left), filterAndFlush(blockerRight, in.right)};
    return lastFiltered;
}

float QMDCFilter::filterMono(float in)
{
    return filterAndFlush(blockerLeft, in);
}

StereoFrame QMDCFilter::processStereo(StereoFrame in)
{
    const StereoFrame filtered = filterStereo(in);
    return bypass.mixStereo(in, filtered);
}

float QMDCFilter::processMono(float in)
{
    const float filtered = filterMono(in);
    return bypass.mix(in, filtered);
}
