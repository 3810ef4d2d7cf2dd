#pragma once

#include "dsp/filters/QMFrequencySplitter3.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Three-band EQ: a 24 dB/octave three-band split with a gain per band.
class QMEqualizer3 : public QMTolmarListener
{
public:
    QMEqualizer3() = default;

    void reset() override { splitter.reset(); }
    void setDomain(gam::Domain& d) override { splitter.setDomain(d); }

    void setCrossoverFrequencies(float lowHz, float highHz)
    {
        splitter.setCrossoverFrequencies(lowHz, highHz);
    }
    // Linear gains.
    void setBandGains(float low, float mid, float high) { splitter.setBandGains(low, mid, high); }

    StereoFrame processStereo(StereoFrame in);
    // Runs the left path.
    float processMono(float x);

    QMFrequencySplitter3 splitter{3000.0f, 6000.0f, 1};
    StereoFrame low, mid, high;
};
