#pragma once

#include "dsp/delays/QMMultitap.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/delays/QMWindowedInterpolator.h"
#include "gam/RNGMulCon.h"

#include <cstdint>

// Two-tap delay-line pitch shifter: the taps sweep through a short window of
// the recent input at a speed set by the pitch ratio and cross-fade under the
// two raised-sine windows. Each cycle's window may be drawn a little longer
// (windowRandomness). In fixedRate mode the sweep runs at 10 x (1 - ratio) Hz
// whatever the window, so the pitch follows the window length.
class QMPitchShifter : public QMTolmarListener
{
public:
    explicit QMPitchShifter(float maxDelaySeconds);

    // Zeroes the line and restarts the phases at 0 and half a cycle.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    virtual void advanceTaps();
    virtual void updateSweepRate();
    // (u x windowRandomness + 1) x windowSeconds, u uniform in [0, 1).
    virtual float randomWindow();

    // Takes effect at the next sample.
    void setPitchRatio(float ratio) { pitchRatio = ratio; }
    float process(float x);

    // Seeds the window draws (tests only; run time seeds from the clock).
    void seed(std::uint32_t s) { random.seed(s); }

    float sweepRate = 0.0f;
    float pitchRatio = 1.0f;
    QMMultitap<float> line;
    QMWindowedInterpolator reader;
    float windowSeconds = 0.1f;
    gam::RNGMulCon random;
    float windowLength1 = 0.1f;
    float windowLength2 = 0.1f;
    int lastSign1 = 0, lastSign2 = 0;
    int sign1 = 0, sign2 = 0;
    float lastPhase1 = 0.0f, lastPhase2 = 0.0f;
    float maxDelay;
    float minDelay = 0.0f;
    float windowRandomness = 0.0f;
    bool fixedRate = false;

private:
    // Redraws the window on a change of direction (the wrap and the sample
    // after it) and places the tap at phase x window.
    void followPhase(int tap, float phase, int& sign, int& lastSign, float& lastPhase, float& windowLength);
};
