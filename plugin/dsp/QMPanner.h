#pragma once

#include "QMInterpolator.h"
#include "QMTolmarListener.h"
#include "StereoFrame.h"

// Stereo panner with three laws: 0 constant power (quadratic approximation),
// 1 the same scaled by sqrt 2 for unity gain at the centre, 2 balance.
class QMPanner : public QMTolmarListener
{
public:
    QMPanner();

    void reset() override;
    void setDomain(gam::Domain& d) override;

    StereoFrame process(StereoFrame in);
    // Unknown laws leave the law unchanged.
    void setPanLaw(int law);
    int getPanLaw() const noexcept { return lawIndex; }

    QMInterpolator pan{0.01f, 0.0f};
    static constexpr float lawCentre = 0.70710677f;
    static constexpr float lawSlope = -0.20710677f;
    static constexpr float lawOffset = 2.4142137f;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    float lastPan = 0.0f;

private:
    using Law = StereoFrame (QMPanner::*)(StereoFrame, float);
    StereoFrame constantPower(StereoFrame in, float p);
    StereoFrame constantPowerUnity(StereoFrame in, float p);
    StereoFrame balance(StereoFrame in, float p);
    void quadraticGains(float p);

    Law panLaw = &QMPanner::constantPower;
    int lawIndex = 0;
};
