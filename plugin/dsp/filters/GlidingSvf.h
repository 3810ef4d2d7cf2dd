#pragma once

#include "dsp/filters/FilterMath.h"
#include "dsp/utilities/QMInterpolator.h"
#include "dsp/utilities/QMTolmarListener.h"

#include <algorithm>
#include <cmath>

// The trapezoidal state-variable filter at Q 0.707 behind the gliding passes: coefficients for a cutoff and
// one step that yields the band and low-pass outputs. Its states stay at the input's level however far and
// fast the cutoff moves.
struct GlidingSvf
{
    struct State
    {
        double band = 0.0, low = 0.0;
    };
    // The band (before its unity-gain scaling by damping) and low-pass outputs of one step.
    struct Outputs
    {
        double band, low;
    };

    static constexpr double damping = 1.0 / 0.707;

    // Coefficients for `hz` at `ups` seconds per sample, the cutoff held below `highest` of the rate, where
    // the tangent stays finite.
    void setCutoff(float hz, double ups, double highest)
    {
        const double fn = std::clamp(double(hz) * ups, 1.0e-7, highest);
        const double g = std::tan(3.141592653589793 * (std::isfinite(fn) ? fn : highest));
        a1 = 1.0 / (1.0 + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    Outputs step(double x, State& s) const
    {
        const double v3 = x - s.low;
        const double v1 = a1 * s.band + a2 * v3;
        const double v2 = s.low + a2 * s.band + a3 * v3;
        s.band = filtermath::flush(2.0 * v1 - s.band);
        s.low = filtermath::flush(2.0 * v2 - s.low);
        return {v1, v2};
    }

    double a1 = 0.0, a2 = 0.0, a3 = 0.0;
};

// A gliding state-variable filter's shared life: the cutoff smoother, coefficients recomputed only when the
// smoothed cutoff moved, and one state per channel (mono and the left channel share one).
class GlidingSvfFilter : public QMTolmarListener
{
public:
    // Coefficients follow the new rate; both states are zeroed.
    void onDomainChange(double) override
    {
        coefficientsFor = -1.0f;
        clear();
    }
    // The cutoff jumps to its target.
    void reset() override { cutoffSmoother.reset(); }
    // Zeroes both channels' states.
    void clear() override
    {
        left = {};
        right = {};
    }
    void setDomain(gam::Domain& d) override
    {
        QMTolmarListener::setDomain(d);
        cutoffSmoother.setDomain(d);
    }

    // Cutoff in Hz.
    QMInterpolator cutoffSmoother{0.05f, 20000.0f};

protected:
    // `highest`: the highest cutoff as a share of the rate.
    explicit GlidingSvfFilter(double highest) : highestCutoff(highest) { glide(); }

    void glide()
    {
        const float hz = cutoffSmoother.getNextValue();
        if (hz == coefficientsFor)
            return;
        coefficientsFor = hz;
        svf.setCutoff(hz, ups(), highestCutoff);
    }

    GlidingSvf svf;
    GlidingSvf::State left, right;

private:
    float coefficientsFor = -1.0f;
    double highestCutoff;
};
