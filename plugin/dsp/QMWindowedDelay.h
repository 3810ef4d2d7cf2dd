#pragma once

#include "QMDCFilterUnswitched.h"
#include "QMFilteredFeedbackEffect.h"
#include "QMInterpolator.h"
#include "QMMultitap.h"
#include "QMWindowedInterpolator.h"

// A delay whose time changes without clicks or pitch glide: each channel's
// line is read through two taps under two raised-sine windows, and a tap moves
// to the new time only when its window is at zero.
class QMWindowedDelay : public QMFilteredFeedbackEffect
{
public:
    using Line = QMMultitap<float>;

    QMWindowedDelay(float maxDelaySeconds, int tapsPerLine);

    void reset() override;
    // Zeroes the lines; the feedback frame and the window phases stay.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    virtual void setDelayTimes(float leftSeconds, float rightSeconds);
    virtual void setDelayTime(float seconds);
    virtual StereoFrame processStereo(StereoFrame in);
    virtual float processMono(float x);

    Line leftLine;
    Line rightLine;
    QMWindowedInterpolator reader;
    QMWindowedInterpolator secondReader; // the reverse delay's right channel
    QMDCFilterUnswitched dcFilter;
    QMInterpolator leftDelay;
    QMInterpolator rightDelay;

protected:
    // Moves tap 0 (window 1) and tap 1 (window 2) to the given times when
    // their windows wrap.
    void anchorTaps(double leftSeconds, double rightSeconds);
    void anchorTapsMono(double seconds);
    // Writes the fed-back input into the lines.
    void writeLines(StereoFrame x);
    // The two windowed taps of each line.
    StereoFrame readWindowed() const;
    // Stores the feedback frame and returns its DC-free form.
    StereoFrame finish(StereoFrame wet);
    float finishMono(float wet);
};
