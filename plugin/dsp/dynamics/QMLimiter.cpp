/*
 * Holds a signal near a ceiling by reusing the inherited meter reading, gain computer and
 * smoothing, then multiplying the resulting gain directly into the input.
 */
#include "dsp/dynamics/QMLimiter.h"

#include "dsp/dynamics/LinkedLevel.h"

#include <cmath>

QMLimiter::QMLimiter(double attackSeconds, double releaseSeconds)
    : QMCompressor(attackSeconds, releaseSeconds)
{
    threshold = -1.0;
    knee = 0.0;
    // The base constructor built the knee edges for its own default threshold, so they are rebuilt
    // after the direct assignments.
    updateKnee(threshold);
    // A level of 5 dB is reduced by 6 - 6 / 3000 = 5.998 dB.
    ratio = 3000.0;
    levelMeter.peakMode = true;
    levelMeter.setTime(0.2f);
}

void QMLimiter::setLookahead(double, bool)
{
    QMCompressor::setLookahead(0.0, false);
}

StereoFrame QMLimiter::processStereo(StereoFrame in, StereoFrame detector)
{
    computeGainReduction(levelMeter.stepTo(linkedLevel(detector)));
    const float g = std::pow(10.0f, gainReduction.current / 20.0f);
    return {in.left * g, in.right * g};
}

float QMLimiter::processMono(float in, float detector)
{
    computeGainReduction(levelMeter.stepTo(detector));
    return in * std::pow(10.0f, gainReduction.current / 20.0f);
}
