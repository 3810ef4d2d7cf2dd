#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Delay.h"

// Dry/wet mixer that can delay the dry signal by the wet path's latency.
// Mix 0 passes the (delayed) dry signal exactly, mix 1 the wet signal.
class QMDryWet : public QMTolmarListener
{
public:
    // The compensation lines hold this much dry signal.
    static constexpr double maxLatencySeconds = 1.0;

    QMDryWet();

    void reset() override;
    // Empties the compensation lines.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame dry, StereoFrame wet);
    float processMono(float dry, float wet);
    // Whether processStereo would return the wet frame as it is and change nothing (a settled mix of 1,
    // no compensation, no forced dry): a caller may then skip it and need not keep the dry signal.
    bool passesWet() const noexcept;
    // processStereo over n frames, the result written over the wet ones.
    void processStereoSpan(const float* dryLeft, const float* dryRight, float* wetLeft, float* wetRight,
                           int n);

    // Whole samples; 0 turns compensation off. Latencies past the lines'
    // capacity are held at it.
    void setLatencySamples(unsigned int samples);
    // Fractional delays read with linear interpolation; kept in seconds
    // across rate changes.
    void setLatencySeconds(double seconds);

    QMInterpolator mix{0.01f, 0.5f};
    gam::Delay<float> dryDelayLeft{maxLatencySeconds, 0.0};
    gam::Delay<float> dryDelayRight{maxLatencySeconds, 0.0};
    bool compensate = false;
    bool equalGain = false;
    bool forceDry = false;

private:
    float nextMix();
    float blend(float dry, float wet, float m) const;
};
