#pragma once

#include "dsp/dynamics/QMCompressorWithFilter.h"

// Side-chain compressor whose effective threshold sits 15 % of the way from
// the programme level toward the user threshold. The level follower is
// advanced by every getThreshold call as well as once per frame toward the
// filtered detector, so it moves four times per frame while autoThreshold is on.
class QMAutoCompressor : public QMCompressorWithFilter
{
public:
    QMAutoCompressor(double attackSeconds, double releaseSeconds);

    void onDomainChange(double ratio) override;
    void reset() override;
    void setDomain(gam::Domain& d) override;
    StereoFrame processStereo(StereoFrame in, StereoFrame detector) override;
    float processMono(float in, float detector) override;
    double getThreshold() override;

    // Peak metering with a 1 s rising and 4 s falling follower; otherwise
    // average metering with 4 s both ways.
    void setPeakDetection(bool peak);

    bool autoThreshold = true;
    double followerUpCoefficient = 0.0;
    double followerDownCoefficient = 0.0;
    QMInterpolator levelFollower{4.0f, 0.0f};

private:
    void followDetector(float filteredDetector);
};
