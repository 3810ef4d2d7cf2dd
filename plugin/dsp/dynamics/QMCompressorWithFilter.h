#pragma once

#include "dsp/dynamics/QMCompressor.h"
#include "dsp/filters/QMInterpolatedFilter.h"

// Compressor whose detector runs through a low-pass and then a high-pass
// before the meter; at most one of the two is switched on by setSidechainFilter.
class QMCompressorWithFilter : public QMCompressor
{
public:
    QMCompressorWithFilter(double attackSeconds, double releaseSeconds);

    void reset() override;
    void setDomain(gam::Domain& d) override;
    StereoFrame processStereo(StereoFrame in, float detector) override;
    float processMono(float in, float detector) override;

    // position within 0.001 of 0.5: both off; above: high-pass at frequency;
    // below: low-pass at frequency.
    void setSidechainFilter(float frequency, float position);

    QMInterpolatedFilter sidechainLowPass{0};
    QMInterpolatedFilter sidechainHighPass{1};

protected:
    float filterDetector(float detector);
};
