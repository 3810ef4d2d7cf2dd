#pragma once

#include "dsp/delays/QMFilteredFeedbackEffect.h"
#include "dsp/utilities/QMInterpolator.h"
#include "gam/Biquad.h"
#include "gam/Delay.h"
#include "gam/RNGMulCon.h"

#include <cstdint>

// A tape echo: the read head moves, so a change of delay glides through two
// smoothing stages and bends the pitch, and a slow random wow term wobbles
// the head. Returns the delayed signal only.
class QMTapeDelay : public QMFilteredFeedbackEffect
{
public:
    QMTapeDelay();

    // Snaps the delays, the wow amount and the heads (onto the delays).
    void reset() override;
    // Zeroes the lines; the feedback frame stays.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);
    // One step of the wow source, in seconds: never negative, about 0.104 x wow^2 on average.
    float nextWowFlutter();

    // Seeds the wow source (tests only; run time seeds from the clock).
    void seed(std::uint32_t s) { random.seed(s); }

    gam::Delay<float, gam::ipl::Linear> leftLine;
    gam::Delay<float, gam::ipl::Linear> rightLine;
    QMInterpolator leftDelay;
    QMInterpolator rightDelay;
    QMInterpolator leftHead;
    QMInterpolator rightHead;
    QMInterpolator wow;
    const float maxDelay = 10.0f;
    gam::RNGMulCon random;
    gam::Biquad<> wowFilter;
};
