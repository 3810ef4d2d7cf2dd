#pragma once

#include "synth/QMBuzzBase.h"

// Band-limited sawtooth: the leaky integral of a closed-form pulse train holding every harmonic below the
// Nyquist frequency. Peaks of roughly +-0.6 through most of the audible range.
class QMGamSaw : public QMBuzzBase
{
public:
    QMGamSaw() = default;

    void setHarmonics(float n) override;
    float tick();

    float peakValue = 0.0f;
    float kernelFactor = 0.5f;
};
