#pragma once

#include "synth/QMBuzzBase.h"

#include "gam/FastTrig.h"
#include "gam/QuadrantCos.h"

#include <cmath>

// Band-limited square: the leaky integral of a pulse train of alternating sign holding the odd harmonics
// below the Nyquist frequency.
class QMGamSquare : public QMBuzzBase
{
public:
    QMGamSquare() = default;

    void setHarmonics(float n) override;
    // Inline: it runs once per unison copy and sample.
    float tick()
    {
        const float theta = nextPhase();
        // The sum of 2 cos kt over the odd k below M is sin(Mt) / sin t. Near t = +-pi both sines vanish,
        // and M t is large: the arguments are reduced in double precision and the cosine folded so its zero
        // is exact, else their zeros part and the pulses take random errors that the integrator turns into
        // rumble.
        const double t = theta;
        const float s = gam::cosQuadrant8(t - 0.5 * 3.14159265358979323846);
        float v;
        if (std::fabs(s) < epsilon)
            v = (theta > -gam::kHalfPi && theta < gam::kHalfPi) ? peakValue : -peakValue;
        else
            v = gam::sinT7(wrapped(t * static_cast<double>(evenBound))) / (s * normaliser);
        integrator = integrator * leak + v;
        return integrator;
    }

    // M: the even number at or above the whole harmonic count; the odd harmonics below it sound.
    float evenBound = 0.0f;
    float normaliser = 0.0f;
    float peakValue = 0.0f;

    // The integrator's settled values before ticks at the phases, for these settings
    // (QMBuzzBase::skipSample).
    static void settledValues(const double* nextPhases, int count, double* out, float increment,
                              float evenBound, float normaliser);
    SettledArguments settledArguments() const { return {evenBound, normaliser}; }
    // The terms the settled values sum, for the first of their arguments.
    static int settledTerms(float evenBound) { return static_cast<int>(evenBound) / 2; }

private:
    void resumeSkipped(bool gradually) override { resumeWith(*this, gradually); }

    // Folded into [-pi, pi) in double precision.
    static float wrapped(double x)
    {
        constexpr double pi = 3.14159265358979323846;
        if (x >= pi || x < -pi)
            x -= 2.0 * pi * std::floor((x + pi) / (2.0 * pi));
        return static_cast<float>(x);
    }
};
