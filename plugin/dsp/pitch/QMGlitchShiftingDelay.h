#pragma once

#include "dsp/pitch/QMPitchShiftingDelay.h"

// The pitch-shifting delay's shifters in fixed-rate mode, without the delay
// lines: the only delay is the shifters' own, and the pitch follows the window.
class QMGlitchShiftingDelay : public QMPitchShiftingDelay
{
public:
    QMGlitchShiftingDelay();

    // Shifter windows, each clamped to [0.001, 0.25] s; the delay smoothers stay.
    void setDelayTimes(float leftSeconds, float rightSeconds) override;
    void setDelayTime(float seconds) override;
    StereoFrame processStereo(StereoFrame in) override;
    float processMono(float x) override;
};
