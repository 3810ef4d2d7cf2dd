#pragma once

#include "dsp/filters/QMDCFilterUnswitched.h"
#include "dsp/delays/QMFilteredFeedbackEffect.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/delays/QMMultitap.h"
#include "dsp/delays/QMWindowedInterpolator.h"
#include "dsp/filters/FilterMath.h"
#include "gam/RingClear.h"

#include <cmath>

// A delay whose time changes without clicks or pitch glide: each channel's
// line is read through two taps under two raised-sine windows, and a tap moves
// to the new time only when its window is at zero.
class QMWindowedDelay : public QMFilteredFeedbackEffect
{
public:
    using Line = QMMultitap<float>;

    QMWindowedDelay(float maxDelaySeconds, int tapsPerLine);

    // Snaps the delay-time smoothers, the loop filters and the taps of a two-tap line.
    void reset() override;
    // Zeroes the lines; the feedback frame and the window phases stay.
    void clear() override;
    // The same emptying spread over the following samples, for the audio thread: what a read can reach
    // is zeroed before it is read, the rest a chunk per sample; the loop and DC filters are emptied too.
    void startClear();
    void setDomain(gam::Domain& d) override;

    // Times are held inside 0..the maximum; a non-finite time reads as 0.
    virtual void setDelayTimes(float leftSeconds, float rightSeconds);
    virtual void setDelayTime(float seconds);
    virtual StereoFrame processStereo(StereoFrame in);
    virtual float processMono(float x);
    // This class's own processStereo over n frames in place (the derived delays have their own).
    void processPlainSpan(float* left, float* right, int n);

    Line leftLine;
    Line rightLine;
    QMWindowedInterpolator reader;
    QMWindowedInterpolator secondReader; // the reverse delay's right channel
    QMDCFilterUnswitched dcFilter;
    QMInterpolator leftDelay;
    QMInterpolator rightDelay;
    gam::RingClear leftClear;
    gam::RingClear rightClear;

protected:
    float heldTime(float seconds) const;

    const float maxDelay;
    // Set for good once a line was written a value past 1e30 or not a number: until then every read of
    // the lines is finite, so a read weighted by a gain of 0 adds nothing to a sum.
    bool wildSample = false;

    // Moves tap 0 (window 1) and tap 1 (window 2) to the given times when
    // their windows wrap.
    void anchorTaps(double leftSeconds, double rightSeconds);
    void anchorTapsMono(double seconds);
    // Writes the fed-back input into the lines.
    void writeLines(StereoFrame x);
    // Writes one line, first emptying what its reads can reach while a clear is pending.
    void writeLine(Line& line, gam::RingClear& pending, float x);
    // While a clear is pending: empties what a read of the line can reach (and a chunk of the rest), for a
    // core that reads before it writes.
    void clearReach(Line& line, gam::RingClear& pending);
    // writeLines with no clear pending: a frame, flushed, into the two lines.
    void writePlain(StereoFrame x)
    {
        const float l = filtermath::flush(x.left);
        const float r = filtermath::flush(x.right);
        if (!(std::fabs(l) <= 1.0e30f) || !(std::fabs(r) <= 1.0e30f))
            wildSample = true;
        leftLine.write(l);
        rightLine.write(r);
    }
    // The two windowed taps of each line.
    StereoFrame readWindowed() const;
    // Stores the feedback frame and returns its DC-free form.
    StereoFrame finish(StereoFrame wet);
    float finishMono(float wet);
    // processStereo's frames, in place, while the feedback gains have settled, the curve is the hard clip,
    // no clear is pending and both loop filters rest: false (and nothing done) otherwise. times() gives
    // each frame's two tap times in turn (QMWindowedDelaySpan-inl.h).
    template <class Times> bool runRestingSpan(float* left, float* right, int n, Times times);
};
