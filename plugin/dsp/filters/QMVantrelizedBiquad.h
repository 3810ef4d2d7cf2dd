#pragma once

#include "dsp/filters/QMClippedBiquad.h"
#include "dsp/filters/QMVantrelBase.h"

// A biquad in the virtual-analog interface. A cutoff jump far from where the
// smoothed cutoff stands dips the biquad's gain briefly, which keeps the
// fast coefficient sweep from overshooting.
class QMVantrelizedBiquad final : public QMVantrelBase
{
public:
    QMVantrelizedBiquad() = default;

    void reset() override;
    void setDomain(gam::Domain& d) override;
    // The biquad's Q becomes r.
    void setResonance(float r) override;
    void updateCoefficients() override
    {
        float fc = 0.0f;
        if (cutoffMoved(fc))
            moveCutoff(fc);
    }
    float processMono(float x) override
    {
        const float d = nextDrive();
        return biquad.processMono(applyDrive(x, d));
    }
    StereoFrame processStereo(StereoFrame in) override
    {
        const float d = nextDrive();
        return biquad.processStereo({applyDrive(in.left, d), applyDrive(in.right, d)});
    }

    QMClippedBiquad biquad;

private:
    void moveCutoff(float fc);
    // Holds the gain at or below 1 - 0.3 d and lets it recover toward 1.
    void dipGain(float d);
};
