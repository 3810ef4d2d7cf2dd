#pragma once

#include "dsp/delays/QMLinearDelay.h"
#include "dsp/utilities/StereoFrame.h"

// The look-ahead of a dynamics core: a pair of lines on the processed path and a pair that the owner's
// dry path runs through, always at one delay time so that a dry/wet mix lines up.
class LookaheadLines
{
public:
    // Snaps the delay times; the lines keep their contents.
    void reset();
    // Zeroes the lines.
    void clear();
    void setDomain(gam::Domain& d);
    // Clamped to 0..0.2 s and given to all four lines; wholeSamples rounds it.
    void setDelay(double seconds, bool wholeSamples);
    // The delay the processed path applies, in whole samples.
    int getLatencySamples() const;

    StereoFrame processStereo(StereoFrame in);
    float processMono(float in);
    StereoFrame delayDryStereo(StereoFrame in);
    float delayDryMono(float in);

    QMLinearDelay left{0.0f, 0.5f};
    QMLinearDelay right{0.0f, 0.5f};
    QMLinearDelay dryLeft{0.0f, 0.5f};
    QMLinearDelay dryRight{0.0f, 0.5f};
};
