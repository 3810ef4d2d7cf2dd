#pragma once

#include "gam/AccumPhase.h"

// Band-limited pulse-train generator on a phase in [-pi, pi): a closed-form sum of harmonics up to the
// Nyquist frequency, run through a leaky integrator by the saw and square kinds. Copyable: a copy follows
// its source's domain.
class QMBuzzBase : public gam::AccumPhase<float>
{
public:
    QMBuzzBase();
    ~QMBuzzBase() override = default;
    QMBuzzBase(const QMBuzzBase&) = default;
    QMBuzzBase& operator=(const QMBuzzBase&) = default;

    void onDomainChange(double ratio) override;
    // n harmonics (fractional: the amplitude follows n, the count its whole part). An unchanged n does
    // nothing; a non-finite one silences the generator.
    virtual void setHarmonics(float n);

    // The frequency in Hz, with harmonics up to half the sample rate.
    void setFrequency(float hz)
    {
        freq(hz);
        setHarmonics(halfRate / hz);
    }

    float amplitude = 0.0f;
    float harmonicCount = 1.0f;
    float requestedHarmonics = 1.0f;
    float halfRate = 22050.0f;
    float integrator = 0.0f;
    static constexpr float epsilon = 1.0e-6f;
    static constexpr float leak = 0.999f;

protected:
    // Records n and answers false when nothing is to be recomputed; a non-finite n counts as 0.
    bool acceptHarmonics(float& n);
    static float amplitudeFor(float n, float wholeCount) { return wholeCount == 0.0f ? 0.0f : 0.5f / n; }
};
