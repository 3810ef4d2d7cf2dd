#pragma once

#include "QMInterpolator.h"

// Level follower read in dB (floor -120 dB at magnitudes up to 1e-6). In peak
// mode it rises to a louder input at once and falls along the one-pole curve.
class QMMeterAmplitude : public QMInterpolator
{
public:
    using QMInterpolator::QMInterpolator;

    // Feeds |x| and returns the new reading in dB.
    float stepTo(float x) override;
    // The two arguments are the levels of a stereo pair; their mean is fed.
    float stepWithCoefficient(float leftLevel, float rightLevel) override;
    // Sets only the reading; the follower stays where it is.
    void jumpTo(float value) override;

    bool peakMode = false;
    float levelDb = -120.0f;

private:
    static float toDb(float value) noexcept;
};
