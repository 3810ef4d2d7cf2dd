#include "dsp/filters/QMLadderFilter.h"

#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

using Channel = QMLadderFilter::Channel;

// 3 tanh(v / 3) with single-precision steps.
inline float saturate(const Channel& ch, double v)
{
    const auto vf = static_cast<float>(v);
    return static_cast<float>(ch.saturation * std::tanh(double(vf) * ch.inverseSaturation));
}

inline void derivatives(const Channel& ch, float x, const double (&y)[4], double (&d)[4])
{
    const float s0 = saturate(ch, y[0]);
    const float s1 = saturate(ch, y[1]);
    const float s2 = saturate(ch, y[2]);
    const float s3 = saturate(ch, y[3]);
    const float in = saturate(ch, static_cast<float>(double(x) - ch.resonance * y[3]));
    d[0] = ch.cutoff * double(in - s0);
    d[1] = ch.cutoff * double(s0 - s1);
    d[2] = ch.cutoff * double(s1 - s2);
    d[3] = ch.cutoff * double(s2 - s3);
}

inline double flushState(double v)
{
    return std::fabs(v) < 1.0e-20 ? 0.0 : v;
}

} // namespace

QMLadderFilter::QMLadderFilter()
{
    updateTimeStep();
}

void QMLadderFilter::updateTimeStep()
{
    const double rate = spu();
    if (rate < 1.0)
        return;
    sampleRate = rate;
    timeStep = 1.0 / (double(oversampling) * rate);
    for (auto* ch : {&left, &right})
    {
        ch->timeStep = timeStep;
        ch->halfStep = timeStep * 0.5;
        ch->stepSixth = timeStep * ch->sixth;
    }
}

void QMLadderFilter::clear()
{
    for (auto* ch : {&left, &right})
        for (auto& s : ch->state)
            s = 0.0;
}

float QMLadderFilter::processSample(Channel& ch, float x)
{
    double k1[4], k2[4], k3[4], k4[4], probe[4];
    auto& y = ch.state;
    for (int step = 0; step < ch.stepsPerSample; ++step)
    {
        derivatives(ch, x, y, k1);
        for (int i = 0; i < 4; ++i)
            probe[i] = y[i] + ch.halfStep * k1[i];
        derivatives(ch, x, probe, k2);
        for (int i = 0; i < 4; ++i)
            probe[i] = y[i] + ch.halfStep * k2[i];
        derivatives(ch, x, probe, k3);
        for (int i = 0; i < 4; ++i)
            probe[i] = y[i] + ch.timeStep * k3[i];
        derivatives(ch, x, probe, k4);
        for (int i = 0; i < 4; ++i)
            y[i] = flushState(y[i] + ch.stepSixth * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]));
    }
    const int stage = ch.outputStage < 0 ? 0 : (ch.outputStage > 3 ? 3 : ch.outputStage);
    return static_cast<float>(y[stage]);
}

#if defined(__SSE2__)
namespace
{
// Both channels side by side: lane 0 left, lane 1 right. Every step is the scalar one on two lanes,
// in the same order and precision, except the hyperbolic tangent: its float result is taken from an
// approximation when the approximation's error bound (far below the library's rounding, far above
// its own) cannot cross a float rounding boundary, and from the library otherwise.
using Pair = __m128d;

inline Pair add(Pair a, Pair b)
{
    return _mm_add_pd(a, b);
}
inline Pair sub(Pair a, Pair b)
{
    return _mm_sub_pd(a, b);
}
inline Pair mul(Pair a, Pair b)
{
    return _mm_mul_pd(a, b);
}
inline Pair splat(double v)
{
    return _mm_set1_pd(v);
}

// e^r - 1 for |r| <= ln 2 / 2: Taylor to the 11th power, relative error below 1e-12 before rounding.
inline Pair expm1Reduced(Pair r)
{
    constexpr double inverseFactorials[] = {
        1.0,          1.0 / 2.0,     1.0 / 6.0,      1.0 / 24.0,      1.0 / 120.0,     1.0 / 720.0,
        1.0 / 5040.0, 1.0 / 40320.0, 1.0 / 362880.0, 1.0 / 3628800.0, 1.0 / 39916800.0};
    Pair p = splat(inverseFactorials[10]);
    for (int n = 9; n >= 0; --n)
        p = add(mul(p, r), splat(inverseFactorials[n]));
    return mul(p, r);
}

// float(3 tanh(double(float(v)) / 3)) per lane, bit for bit as the scalar saturator with the library.
inline __m128 saturatePair(Pair v)
{
    const __m128 vf = _mm_cvtpd_ps(v);
    const Pair u = mul(_mm_cvtps_pd(vf), splat(1.0 / 3.0));
    const Pair signBit = splat(-0.0);

    // tanh |u| = m / (m + 2) with m = e^(2 |u|) - 1, reduced to 2^k (e^r - 1) + 2^k - 1. |u| is held at
    // 9.5, past which 3 tanh rounds to 3 (a NaN stays NaN and goes to the library).
    const Pair x = mul(_mm_min_pd(splat(9.5), _mm_andnot_pd(signBit, u)), splat(2.0));
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52
    const Pair shifted = add(mul(x, splat(1.4426950408889634)), splat(roundingShift));
    const Pair k = sub(shifted, splat(roundingShift));
    const Pair r =
        sub(sub(x, mul(k, splat(6.93147180369123816490e-01))), mul(k, splat(1.90821492927058770002e-10)));
    const Pair scale = _mm_castsi128_pd(
        _mm_add_epi64(_mm_slli_epi64(_mm_castpd_si128(shifted), 52), _mm_set1_epi64x(0x3ff0000000000000LL)));
    const Pair m = add(mul(scale, expm1Reduced(r)), sub(scale, splat(1.0)));
    const Pair magnitude = _mm_div_pd(m, add(m, splat(2.0)));
    const Pair y = mul(splat(3.0), _mm_or_pd(magnitude, _mm_and_pd(signBit, u)));

    // The approximation is within 1e-12 relative of 3 tanh, the library within 1e-15: when y widened
    // by 2^-36 of itself rounds to one float at both ends, the library's value rounds to it too.
    const Pair margin = mul(_mm_andnot_pd(signBit, y), splat(0x1p-36));
    const __m128 out = _mm_cvtpd_ps(y);
    const int agree =
        _mm_movemask_ps(_mm_cmpeq_ps(_mm_cvtpd_ps(sub(y, margin)), _mm_cvtpd_ps(add(y, margin))));
    if ((agree & 3) == 3)
        return out;
    alignas(16) double us[2];
    alignas(16) float outs[4];
    _mm_store_pd(us, u);
    _mm_store_ps(outs, out);
    for (int lane = 0; lane < 2; ++lane)
        if ((agree & (1 << lane)) == 0)
            outs[lane] = static_cast<float>(3.0 * std::tanh(us[lane]));
    return _mm_load_ps(outs);
}

inline Pair widen(__m128 f)
{
    return _mm_cvtps_pd(f);
}

struct PairChannels
{
    Pair cutoff, resonance, halfStep, timeStep, stepSixth;
};

inline void derivativesPair(const PairChannels& ch, Pair x, const Pair (&y)[4], Pair (&d)[4])
{
    const __m128 s0 = saturatePair(y[0]);
    const __m128 s1 = saturatePair(y[1]);
    const __m128 s2 = saturatePair(y[2]);
    const __m128 s3 = saturatePair(y[3]);
    const __m128 in = saturatePair(sub(x, mul(ch.resonance, y[3])));
    d[0] = mul(ch.cutoff, widen(_mm_sub_ps(in, s0)));
    d[1] = mul(ch.cutoff, widen(_mm_sub_ps(s0, s1)));
    d[2] = mul(ch.cutoff, widen(_mm_sub_ps(s1, s2)));
    d[3] = mul(ch.cutoff, widen(_mm_sub_ps(s2, s3)));
}

inline Pair flushPair(Pair v)
{
    const Pair tiny = _mm_cmplt_pd(_mm_andnot_pd(splat(-0.0), v), splat(1.0e-20));
    return _mm_andnot_pd(tiny, v);
}

inline Pair lanes(double left, double right)
{
    return _mm_set_pd(right, left);
}

// The saturator's constants the pair path is built for.
bool standardSaturation(const Channel& ch)
{
    return std::bit_cast<std::uint64_t>(ch.saturation) == std::bit_cast<std::uint64_t>(3.0) &&
           std::bit_cast<std::uint64_t>(ch.inverseSaturation) == std::bit_cast<std::uint64_t>(1.0 / 3.0);
}

int outputStageOf(const Channel& ch)
{
    return ch.outputStage < 0 ? 0 : (ch.outputStage > 3 ? 3 : ch.outputStage);
}
} // namespace

StereoFrame QMLadderFilter::processStereo(StereoFrame in)
{
    if (left.stepsPerSample != right.stepsPerSample || !standardSaturation(left) ||
        !standardSaturation(right))
        return {processSample(left, in.left), processSample(right, in.right)};

    const PairChannels ch{lanes(left.cutoff, right.cutoff), lanes(left.resonance, right.resonance),
                          lanes(left.halfStep, right.halfStep), lanes(left.timeStep, right.timeStep),
                          lanes(left.stepSixth, right.stepSixth)};
    const Pair x = lanes(double(in.left), double(in.right));
    Pair y[4], k1[4], k2[4], k3[4], k4[4], probe[4];
    for (int i = 0; i < 4; ++i)
        y[i] = lanes(left.state[i], right.state[i]);
    for (int step = 0; step < left.stepsPerSample; ++step)
    {
        derivativesPair(ch, x, y, k1);
        for (int i = 0; i < 4; ++i)
            probe[i] = add(y[i], mul(ch.halfStep, k1[i]));
        derivativesPair(ch, x, probe, k2);
        for (int i = 0; i < 4; ++i)
            probe[i] = add(y[i], mul(ch.halfStep, k2[i]));
        derivativesPair(ch, x, probe, k3);
        for (int i = 0; i < 4; ++i)
            probe[i] = add(y[i], mul(ch.timeStep, k3[i]));
        derivativesPair(ch, x, probe, k4);
        const Pair two = splat(2.0);
        for (int i = 0; i < 4; ++i)
            y[i] = flushPair(
                add(y[i], mul(ch.stepSixth, add(add(add(k1[i], mul(two, k2[i])), mul(two, k3[i])), k4[i]))));
    }
    for (int i = 0; i < 4; ++i)
    {
        _mm_storel_pd(&left.state[i], y[i]);
        _mm_storeh_pd(&right.state[i], y[i]);
    }
    return {static_cast<float>(left.state[outputStageOf(left)]),
            static_cast<float>(right.state[outputStageOf(right)])};
}
#else
StereoFrame QMLadderFilter::processStereo(StereoFrame in)
{
    return {processSample(left, in.left), processSample(right, in.right)};
}
#endif
