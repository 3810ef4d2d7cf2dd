#pragma once

#include "dsp/utilities/QMTolmarListener.h"
#include "gam/Accum.h"
#include "gam/Phase32.h"

#include <cmath>
#include <cstdint>

// Two raised-sine windows half a cycle apart, on two 32-bit phase
// accumulators. A delay tap may move only while its window is at zero, so
// two taps cross-fade between an old and a new delay without clicks.
// The window is sin(22/7 x phase), in single precision.
class QMWindowedInterpolator : public QMTolmarListener
{
public:
    QMWindowedInterpolator();

    // Phase 1 back to 0, phase 2 back to half a cycle.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    // Both accumulators, in Hz (negative runs the phases backwards).
    void setFrequency(float hz);

    void stepWindows();
    // Each advances one accumulator and returns true when its phase wrapped:
    // the previous phase, read as signed, was negative and the new one is not.
    bool stepWindow1();
    bool stepWindow2();

    // window1^2 x a + window2^2 x b, in double precision.
    float mixTaps(float a, float b) const
    {
        return float(window1 * window1 * double(a) + window2 * window2 * double(b));
    }

    // Phases as fractions of a cycle, [0, 1).
    float phase1() const;
    float phase2() const;

    static double windowFor(std::uint32_t phase)
    {
        return double(std::sin(windowPi * gam::unitPhase(phase)));
    }
    // Whether a step from phase before to phase after crossed the cycle's start, where a window is 0.
    static bool wraps(std::uint32_t before, std::uint32_t after)
    {
        return std::int32_t(before) < 0 && std::int32_t(after) >= 0;
    }
    // 22/7, the program's pi for the window.
    static constexpr float windowPi = 3.142857f;

    gam::Accum<> accumulator1;
    gam::Accum<> accumulator2;
    double window1 = 0.0;
    double window2 = 0.0;
};
