#pragma once

#include <algorithm>
#include <cmath>

// Small numeric helpers shared by the filter cores.
namespace filtermath
{

// The program's 2 pi for the virtual-analog prewarp: 44/7 in single precision.
inline constexpr float twoPi447 = 44.0f / 7.0f;

// Filter states below this magnitude are dropped to zero, so a decaying tail
// never reaches the denormal range (about 400 dB below full scale).
inline constexpr float stateFloor = 1.0e-20f;

inline float flush(float v) noexcept
{
    return std::fabs(v) < stateFloor ? 0.0f : v;
}

inline double flush(double v) noexcept
{
    return std::fabs(v) < double(stateFloor) ? 0.0 : v;
}

// Where the filters' resonance saturates, in units of their output: up to the knee (+6 dBFS) a filter is
// linear as before; above it its feedback bends towards knee + span (+8 dBFS), the way an analog filter
// near self-oscillation saturates instead of growing with the resonance.
inline constexpr float resonanceKnee = 2.0f;
inline constexpr float resonanceSpan = 0.5f;

// v up to `knee` in magnitude; past it the excess r (in spans) bends as r (1 + r^2) / (1 + r^2 + r^3),
// which meets the line with the same value, slope, curvature and third derivative and stays below
// knee + span: a signal that just crosses the knee gains almost no harmonics. Single-precision steps in
// a fixed order, so a vector form can give the same bits.
inline float softCeiling(float v, float knee, float span) noexcept
{
    const float a = std::fabs(v);
    if (!(a > knee))
        return v;
    const float r = std::min((a - knee) / span, 1.0e4f);
    const float r2 = r * r;
    const float bent = knee + span * (r * (1.0f + r2) / ((1.0f + r2) + r2 * r));
    return std::copysign(bent, v);
}

// The factor that moves a direct-form state made under a recursion whose inverse DC gain (1 + a1 + a2
// for a unit input gain) was `before` to one where it is `now`, or 1 when either is not positive. The
// state holds the input's low frequencies times that DC gain: for 8 Hz at 352.8 kHz about 1e8 times a
// non-negative input's mean. Kept as it is when the coefficients move, it comes out as a transient as
// large as the ratio of the gains (a band-pass gliding up from a sub-audio cutoff rang at 1e5 times its
// level at any rate); scaled with the gain it stays where the new coefficients hold it.
inline double gainRatio(double before, double now) noexcept
{
    return before > 0.0 && now > 0.0 ? before / now : 1.0;
}

// Parabolic sine with a polynomial correction, single precision throughout.
inline float fastSine(float y) noexcept
{
    const float p = 1.2732395f * y - 0.40528473f * y * std::fabs(y);
    const float s = std::signbit(y) ? -1.0f : 1.0f;
    const float p2 = p * p;
    const float p4 = p2 * p2;
    const float p6 = p4 * p2;
    return 0.78444487f * p + s * (0.20363937f * p2 + 0.015124941f * p4 - 0.0032225901f * p6);
}

// Tangent as the ratio of two fast sines; good on [0, pi / 2).
inline float fastTan(float x) noexcept
{
    return fastSine(x) / fastSine(x + 1.5707964f);
}

// The cutoff a prewarp may use: just below Nyquist, where the tangent has its pole.
inline double prewarpLimit(double fc, double sampleRate) noexcept
{
    const double limit = 0.48 * sampleRate;
    return fc < limit ? fc : limit;
}

// g = tan(fc W T / 2) written as wa T / 2, with the fast tangent on a single-precision argument.
inline float prewarpFast(float fc, double T) noexcept
{
    const auto arg = static_cast<float>(double(twoPi447) * double(fc) * T / 2.0);
    const double wa = (2.0 / T) * double(fastTan(arg));
    return static_cast<float>(wa * T / 2.0);
}

// The same with the exact tangent in double precision.
inline double prewarpExact(double fc, double T) noexcept
{
    const double wa = (2.0 / T) * std::tan(double(twoPi447) * fc * T / 2.0);
    return wa * T / 2.0;
}

} // namespace filtermath
