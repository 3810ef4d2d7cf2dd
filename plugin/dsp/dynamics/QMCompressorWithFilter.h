#pragma once

#include "dsp/dynamics/QMCompressor.h"
#include "dsp/filters/QMInterpolatedFilter.h"

// Compressor whose detector runs through a low-pass and then a high-pass
// before the meter; at most one of the two is switched on by setSidechainFilter.
// A stereo detector is filtered channel by channel and then heard as its louder
// channel, so the filter shapes what each channel carries.
class QMCompressorWithFilter : public QMCompressor
{
public:
    QMCompressorWithFilter(double attackSeconds, double releaseSeconds);

    void reset() override;
    void setDomain(gam::Domain& d) override;
    StereoFrame processStereo(StereoFrame in, StereoFrame detector) override;
    float processMono(float in, float detector) override;

    // position within 0.001 of 0.5: both off; above: high-pass at frequency;
    // below: low-pass at frequency.
    void setSidechainFilter(float frequency, float position);

    // The left (and mono) detector's filters, then the right one's.
    QMInterpolatedFilter sidechainLowPass{0};
    QMInterpolatedFilter sidechainHighPass{1};
    QMInterpolatedFilter sidechainLowPassRight{0};
    QMInterpolatedFilter sidechainHighPassRight{1};

protected:
    // The detector level after the filters, from a detector already scaled by the input gain.
    float filterDetector(float detector);
    float filterDetector(StereoFrame detector);
};
