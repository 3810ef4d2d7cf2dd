#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Comb.h"
#include "gam/RingClear.h"

#include <vector>

// Parallel comb resonators per channel, each with a smoothed output gain.
// The owner tunes resonator i by writing its combs' delay (1 / frequency
// seconds) and feedback and its gain smoother's target, between samples.
// Each comb's input is scaled so that its gain on its own pitch is 1: a ring
// keeps its length and colour, and resonators in series do not multiply.
class QMResonatorBank : public QMTolmarListener
{
public:
    // count >= 1 resonators per channel; the output is scaled by 1 / count.
    explicit QMResonatorBank(int count);

    // Every gain smoother jumps.
    void reset() override;
    // Empties every comb. The 3 s rings are zeroed a stretch per sample after
    // the part any read can reach, so a read never sees what was there before.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Each gain smoother steps twice per frame: once for the left, once for the right.
    StereoFrame processStereo(StereoFrame in);
    // The left combs only.
    float processMono(float x);

    int getCount() const { return int(gainSmoothers.size()); }

    double outputScale;
    std::vector<gam::Comb<float>> leftResonators;
    std::vector<gam::Comb<float>> rightResonators;
    std::vector<QMInterpolator> gainSmoothers;

    // The input scale that brings the peak gain of a comb of the given delay (in samples) to 1: on its
    // pitch the loop gives back |feedback| times the linear read's gain there, and the output is
    // (feedForward + echo) over 1 minus that.
    static float peakScale(float feedback, float feedForward, double delaySamples);

private:
    // A comb's input scale, recomputed only when its delay or coefficients change.
    struct Scale
    {
        double delay = -1.0;
        float feedback = 0.0f;
        float feedForward = 0.0f;
        float value = 1.0f;
    };
    float combStep(gam::Comb<float>& comb, Scale& scale, gam::RingClear& pending, float x);

    std::vector<gam::RingClear> leftClear, rightClear;
    std::vector<Scale> leftScale, rightScale;
};
