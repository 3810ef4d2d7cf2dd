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
    // Empties the lines at once in effect, without writing them: a tap older than the writes since the
    // clear is zeroed when a read first reaches it. The feedback frame stays.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float x);
    // One step of the wow source, in seconds: never negative, about 0.104 x wow^2 on average.
    float nextWowFlutter();

    // Seeds the wow source (tests only; run time seeds from the clock).
    void seed(std::uint32_t s) { random.seed(s); }

    using Line = gam::Delay<float, gam::ipl::Linear>;
    Line leftLine;
    Line rightLine;
    QMInterpolator leftDelay;
    QMInterpolator rightDelay;
    QMInterpolator leftHead;
    QMInterpolator rightHead;
    QMInterpolator wow;
    const float maxDelay = 10.0f;
    gam::RNGMulCon random;
    gam::Biquad<> wowFilter;

private:
    // Samples written to each line since its last clear; once it reaches the ring's size, every tap holds
    // a write since the clear.
    std::uint32_t leftFresh = ~0u;
    std::uint32_t rightFresh = ~0u;
    // Reads `seconds` back, zeroing first the taps the read spans that hold no write since the clear.
    static float readFresh(Line& line, std::uint32_t fresh, double seconds);
    static void writeFresh(Line& line, std::uint32_t& fresh, float x);
};
