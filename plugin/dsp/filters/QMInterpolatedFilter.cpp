#include "dsp/filters/QMInterpolatedFilter.h"

#include <bit>
#include <cstdint>

namespace
{
// The coefficients depend only on the cutoff, Q, type and rate, and every other setter recomputes
// them: a cutoff equal in every bit to the last one leaves them as they are.
void glideTo(QMBiquad& biquad, float hz)
{
    if (std::bit_cast<std::uint64_t>(double(hz)) != std::bit_cast<std::uint64_t>(biquad.freq()))
        biquad.freq(hz);
}

// Whether a pass now is the biquad's alone: the cutoff smoother steps to itself, the coefficients are
// already its value's, and the enable fade has finished fully on (mixing then returns the filtered input).
bool resting(const QMInterpolatedFilter& f)
{
    return f.enableFader.ramp.done() && f.enableFader.ramp.end() >= 1.0f && f.cutoffSmoother.isSettled() &&
           std::bit_cast<std::uint64_t>(double(f.cutoffSmoother.current)) ==
               std::bit_cast<std::uint64_t>(f.biquad.freq());
}
} // namespace

QMInterpolatedFilter::QMInterpolatedFilter(int filterType)
{
    if (filterType != 0)
        biquad.type(static_cast<gam::FilterType>(filterType));
    enableFader.switchTo(1.0f);
}

void QMInterpolatedFilter::reset()
{
    cutoffSmoother.reset();
    enableFader.reset();
}

void QMInterpolatedFilter::clear()
{
    biquad.zero();
}

void QMInterpolatedFilter::setDomain(gam::Domain& d)
{
    biquad.domain(d);
    cutoffSmoother.setDomain(d);
    enableFader.setDomain(d);
}

bool QMInterpolatedFilter::prepareRestingRun(QMBiquad::StereoCoefficients& c)
{
    // A resting filter stays so while nothing is set: its pass changes neither smoother nor fade.
    return resting(*this) && biquad.prepareStereoRun(c);
}

StereoFrame QMInterpolatedFilter::processStereo(StereoFrame in)
{
    if (resting(*this))
        return biquad.processStereo(in);
    glideTo(biquad, cutoffSmoother.getNextValue());
    return enableFader.mixStereo(in, biquad.processStereo(in));
}

float QMInterpolatedFilter::processMono(float x)
{
    if (resting(*this))
        return biquad.processMono(x);
    glideTo(biquad, cutoffSmoother.getNextValue());
    return enableFader.mix(x, biquad.processMono(x));
}
