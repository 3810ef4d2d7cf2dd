#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

#include "gam/Accum.h"
#include "gam/Delay.h"

// Two short delays swept by a smooth periodic bump: 0.1 ms at the ends of a
// cycle, depth + 0.1 ms in its middle. The owner writes the oscillator's rate
// (Hz) and the depth smoother's target (seconds).
class QMVibrato : public QMTolmarListener
{
public:
    QMVibrato();

    // The depth smoother jumps.
    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame processStereo(StereoFrame in);
    // The left delay only.
    float processMono(float x);

    gam::Delay<float> leftDelay{0.1, 0.0};
    gam::Delay<float> rightDelay{0.1, 0.0};
    gam::Accum<> oscillator{440.0f, 0.0};
    QMInterpolator depth{0.01f, 0.0025f};

private:
    // Steps the oscillator and the depth; the delay in seconds.
    double nextDelay();
};
