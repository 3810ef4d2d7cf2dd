#pragma once

#include "dsp/filters/QMDCFilter.h"

// The DC blocker, always on: the bypass crossfade is skipped.
class QMDCFilterUnswitched : public QMDCFilter
{
public:
    StereoFrame processStereo(StereoFrame in) override;
    float processMono(float in) override;
};
