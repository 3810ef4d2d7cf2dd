#pragma once

#include "synth/QMBuzzBase.h"

#include "gam/FastTrig.h"

#include <cmath>

// Band-limited sawtooth: the leaky integral of a closed-form pulse train holding every harmonic below the
// Nyquist frequency. Peaks of roughly +-0.6 through most of the audible range.
class QMGamSaw : public QMBuzzBase
{
public:
    QMGamSaw() = default;

    void setHarmonics(float n) override;
    // Inline: it runs once per unison copy and sample.
    float tick()
    {
        const float theta = nextPhase();
        // 2 (cos t + ... + cos Nt) = sin((N + 1/2) t) / sin(t / 2) - 1, its limit at t = 0 being 2N.
        const float d = gam::sinT7(theta * 0.5f);
        float v;
        if (std::fabs(d) < epsilon)
            v = peakValue;
        else
            v = (gam::sinT7(gam::wrapPi(theta * kernelFactor)) - d) / d * amplitude;
        integrator = integrator * leak + v;
        return integrator;
    }

    float peakValue = 0.0f;
    float kernelFactor = 0.5f;

    // The integrator's settled values before ticks at the phases, for these settings
    // (QMBuzzBase::skipSample).
    static void settledValues(const double* nextPhases, int count, double* out, float increment,
                              float harmonics, float amplitude);
    SettledArguments settledArguments() const { return {harmonicCount, amplitude}; }
    // The terms the settled values sum, for the first of their arguments.
    static int settledTerms(float harmonics) { return static_cast<int>(harmonics); }

private:
    void resumeSkipped(bool gradually) override { resumeWith(*this, gradually); }
};
