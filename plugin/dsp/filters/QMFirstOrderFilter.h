#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// First-order section whose coefficients the owner supplies every sample.
// The owner reads frequencySmoother to compute them; the filter never does.
class QMFirstOrderFilter : public QMTolmarListener
{
public:
    explicit QMFirstOrderFilter(float frequencyHz = 440.0f);

    // The smoother jumps and the four states become 0.
    void reset() override;
    void clear() override {}
    void setDomain(gam::Domain& d) override;

    // y = b0 x + b1 x1 - a1 y1 in double precision; y1 keeps the rounded output.
    StereoFrame processStereo(StereoFrame in, float b0, float b1, float a1);
    // As one channel on the left state; y1 keeps the unrounded value.
    float processMono(float x, float b0, float b1, float a1);

    QMInterpolator frequencySmoother;
    double lastB0 = 0.0, lastB1 = 0.0, lastA1 = 0.0;
    double x1L = 0.0, x1R = 0.0;
    double y1L = 0.0, y1R = 0.0;
};
