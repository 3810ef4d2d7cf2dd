#pragma once

#include "dsp/filters/QMInterpolatedFilter.h"
#include "dsp/utilities/QMTolmarListener.h"
#include "dsp/utilities/StereoFrame.h"

// Fixed band limiting: a high-pass at 20 Hz, then a low-pass at 20 kHz. The
// high-pass glides down from 20 kHz unless the owner resets first.
class QMInterpolatedSerialFilters : public QMTolmarListener
{
public:
    QMInterpolatedSerialFilters();

    void reset() override;
    void clear() override;
    void setDomain(gam::Domain& d) override;

    virtual StereoFrame processStereo(StereoFrame in);
    virtual float processMono(float x);

    QMInterpolatedFilter lowPass{0};
    QMInterpolatedFilter highPass{1};
};
