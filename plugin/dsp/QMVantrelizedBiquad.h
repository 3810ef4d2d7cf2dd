#pragma once

#include "QMClippedBiquad.h"
#include "QMVantrelBase.h"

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
    void updateCoefficients() override;
    float processMono(float x) override;
    StereoFrame processStereo(StereoFrame in) override;

    QMClippedBiquad biquad;

private:
    // Holds the gain at or below 1 - 0.3 d and lets it recover toward 1.
    void dipGain(float d);
};
