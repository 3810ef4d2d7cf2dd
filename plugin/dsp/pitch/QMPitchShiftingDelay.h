#pragma once

#include "dsp/pitch/QMPitchShifter.h"
#include "dsp/delays/QMWindowedDelay.h"

// A windowed delay that shifts each channel before it enters the line, so
// every echo, fed back, is shifted again. The line is shortened by half a
// shifter window, the shifter's mean delay.
class QMPitchShiftingDelay : public QMWindowedDelay
{
public:
    QMPitchShiftingDelay();

    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Per channel: window = clamp(d, 0.001, 0.1), delay = clamp(d - window / 2, 0.001, 10).
    void setDelayTimes(float leftSeconds, float rightSeconds) override;
    // Both delays from the left window; the windows stay.
    void setDelayTime(float seconds) override;
    StereoFrame processStereo(StereoFrame in) override;
    float processMono(float x) override;

    QMPitchShifter leftShifter;
    QMPitchShifter rightShifter;
};
