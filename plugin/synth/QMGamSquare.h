#pragma once

#include "synth/QMBuzzBase.h"

// Band-limited square: the leaky integral of a pulse train of alternating sign holding the odd harmonics
// below the Nyquist frequency.
class QMGamSquare : public QMBuzzBase
{
public:
    QMGamSquare() = default;

    void setHarmonics(float n) override;
    float tick();

    // M: the even number at or above the whole harmonic count; the odd harmonics below it sound.
    float evenBound = 0.0f;
    float normaliser = 0.0f;
    float peakValue = 0.0f;
};
