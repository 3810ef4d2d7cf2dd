/*
 * Turns a sweep position into one all-pass coefficient per active stage, or a single shared one
 * when tune is 0. beginSweep decides whether anything changed and gives the base frequency; the
 * stage frequencies then go through a fast tangent in lanes of four, two or one. A fast result is
 * accepted only when its error margin cannot alter the rounded float, and std::tan decides
 * otherwise. beginSweep consumes the change it reports, so a caller that gets true must write the
 * coefficients.
 */
#include "dsp/filters/MultiStageHervaneAllPass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
#include "dsp/filters/AllPassTangent-inl.h"

// Arithmetic handed to tangentLanes as a template argument, so scalar, pair and quad lanes can run
// one sequence of operations.
struct ScalarOps
{
    static double splat(double v) { return v; }
    static double add(double a, double b) { return a + b; }
    static double mul(double a, double b) { return a * b; }
    static double div(double a, double b) { return a / b; }
};

// The argument of the stage tangent: pi min(max(hz / rate, 0), 0.499) - pi / 4.
double tangentArgument(float hz, double rate)
{
    constexpr double pi = std::numbers::pi;
    // The 0.499 cap stays short of half the rate, where the tangent would reach 1: the coefficient
    // runs from -1 at 0 Hz through 0 at a quarter of the rate to about 0.9937.
    return pi * std::clamp(double(hz) / rate, 0.0, 0.499) - pi / 4.0;
}

float coefficientOf(double t, double a)
{
    // Float spacing is 2^-24 to 2^-23 of the value and the interval t +- margin is 2^-39 of it
    // wide, so roughly one value in 32768 to 65536 straddles a rounding boundary and needs
    // std::tan.
    const double margin = std::fabs(t) * 0x1p-40;
    const auto low = float(t - margin);
    if (low == float(t + margin)) // a NaN fails; a zero keeps the sign of t, as the library's
        return low;
    return float(std::tan(a));
}

#if defined(__SSE2__)
struct PairOps
{
    static __m128d splat(double v) { return _mm_set1_pd(v); }
    static __m128d add(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
    static __m128d mul(__m128d a, __m128d b) { return _mm_mul_pd(a, b); }
    static __m128d div(__m128d a, __m128d b) { return _mm_div_pd(a, b); }
};

// The coefficients of two stages at once, bit for bit as coefficientFor on each.
void coefficientPair(float hz0, float hz1, double rate, float* to)
{
    // max(0, v) and min(0.499, v) keep a NaN, as the clamp does, and -0 stays -0.
    const __m128d ratio = _mm_div_pd(_mm_setr_pd(double(hz0), double(hz1)), _mm_set1_pd(rate));
    // SSE max and min return their second operand on a NaN or two zeros, so swapping the operands
    // would lose both cases.
    const __m128d held = _mm_min_pd(_mm_set1_pd(0.499), _mm_max_pd(_mm_setzero_pd(), ratio));
    const __m128d a =
        _mm_sub_pd(_mm_mul_pd(_mm_set1_pd(std::numbers::pi), held), _mm_set1_pd(std::numbers::pi / 4.0));
    const __m128d t = tangentLanes<__m128d, PairOps>(a);
    const __m128d margin = _mm_mul_pd(_mm_andnot_pd(_mm_set1_pd(-0.0), t), _mm_set1_pd(0x1p-40));
    const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(t, margin));
    // Only the two low lanes hold results, hence the mask with 3; a NaN compares unequal and takes
    // the slow way.
    if ((_mm_movemask_ps(_mm_cmpeq_ps(low, _mm_cvtpd_ps(_mm_add_pd(t, margin)))) & 3) == 3)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(to), low);
        return;
    }
    alignas(16) double ts[2], as[2];
    _mm_store_pd(ts, t);
    _mm_store_pd(as, a);
    // Each lane is tested again by itself, so one that had passed keeps its fast value.
    to[0] = coefficientOf(ts[0], as[0]);
    to[1] = coefficientOf(ts[1], as[1]);
}

// The same on four stages under AVX2 (no fused multiply-add is enabled, so every step rounds as above).
#pragma GCC push_options
#pragma GCC target("avx2")
namespace quads
{
struct QuadOps
{
    static __m256d splat(double v) { return _mm256_set1_pd(v); }
    static __m256d add(__m256d a, __m256d b) { return _mm256_add_pd(a, b); }
    static __m256d mul(__m256d a, __m256d b) { return _mm256_mul_pd(a, b); }
    static __m256d div(__m256d a, __m256d b) { return _mm256_div_pd(a, b); }
};

#include "dsp/filters/AllPassTangent-inl.h"

void coefficientQuad(const float* hz, double rate, float* to)
{
    const __m256d ratio = _mm256_div_pd(_mm256_cvtps_pd(_mm_loadu_ps(hz)), _mm256_set1_pd(rate));
    const __m256d held = _mm256_min_pd(_mm256_set1_pd(0.499), _mm256_max_pd(_mm256_setzero_pd(), ratio));
    const __m256d a = _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(std::numbers::pi), held),
                                    _mm256_set1_pd(std::numbers::pi / 4.0));
    const __m256d t = tangentLanes<__m256d, QuadOps>(a);
    const __m256d margin = _mm256_mul_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), t), _mm256_set1_pd(0x1p-40));
    const __m128 low = _mm256_cvtpd_ps(_mm256_sub_pd(t, margin));
    if (_mm_movemask_ps(_mm_cmpeq_ps(low, _mm256_cvtpd_ps(_mm256_add_pd(t, margin)))) == 15)
    {
        _mm_storeu_ps(to, low);
        return;
    }
    alignas(32) double ts[4], as[4];
    _mm256_store_pd(ts, t);
    _mm256_store_pd(as, a);
    for (int lane = 0; lane < 4; ++lane)
        to[lane] = coefficientOf(ts[lane], as[lane]);
}
} // namespace quads
#pragma GCC pop_options

// The quad code is built for AVX2 whatever the rest targets, so it may run only after this check.
bool hasQuads()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
#endif
} // namespace

float MultiStageHervaneAllPass::coefficientFor(float hz, double rate)
{
    const double a = tangentArgument(hz, rate);
    return coefficientOf(tangentLanes<double, ScalarOps>(a), a);
}

bool MultiStageHervaneAllPass::beginSweep(float p, float& base)
{
    topBaseFrequency = 22000.0f / float(activeStages);
    if (!retuneNeeded && p == lastPosition && tune == lastTune)
        return false;
    retuneNeeded = false;
    lastPosition = p;
    lastTune = tune;
    base = 20.0f + (topBaseFrequency - 20.0f) * p;
    // At no tune every stage sits at the base (1 + j x 0 is 1): one coefficient for all.
    shared = tune == 0.0f;
    return true;
}

void MultiStageHervaneAllPass::setSweepPositions(MultiStageHervaneAllPass& left,
                                                 MultiStageHervaneAllPass& right, float leftPosition,
                                                 float rightPosition)
{
#if defined(__SSE2__)
    const double rate = left.spu();
    // Zero tune makes both chains shared, so one coefficient each is enough; the rates must match
    // because the pair divides by a single one. Stage counts may differ, since they enter only
    // through the bases.
    if (left.tune == 0.0f && right.tune == 0.0f && rate == right.spu())
    {
        float bases[2];
        const bool leftMoved = left.beginSweep(leftPosition, bases[0]);
        const bool rightMoved = right.beginSweep(rightPosition, bases[1]);
        if (leftMoved && rightMoved)
        {
            float k[2];
            coefficientPair(bases[0], bases[1], rate, k);
            left.sharedCoefficient = k[0];
            right.sharedCoefficient = k[1];
        }
        else if (leftMoved)
            left.sharedCoefficient = coefficientFor(bases[0], rate);
        else if (rightMoved)
            right.sharedCoefficient = coefficientFor(bases[1], rate);
        // Both changes are already consumed: falling through would call beginSweep a second time
        // on each chain.
        return;
    }
#endif
    left.setSweepPosition(leftPosition);
    right.setSweepPosition(rightPosition);
}

void MultiStageHervaneAllPass::setSweepPosition(float p)
{
    float base = 0.0f;
    if (!beginSweep(p, base))
        return;
    const double rate = spu();
    if (shared)
    {
        sharedCoefficient = coefficientFor(base, rate);
        return;
    }
    float* k = coefficients.data();
    const size_t count = size_t(activeStages);
    const auto frequency = [&](size_t j)
    {
        return base * (1.0f + float(j) * tune);
    };
    // With 7 active stages and AVX2, stages 0 to 3 go as a quad, 4 and 5 as a pair and 6 alone.
    // Testing j + 3 < count, not j < count - 3, avoids wrapping the unsigned count when it is
    // below 3.
    size_t j = 0;
#if defined(__SSE2__)
    static const bool quadsAvailable = hasQuads();
    if (quadsAvailable)
        for (; j + 3 < count; j += 4)
        {
            const float hz[4] = {frequency(j), frequency(j + 1), frequency(j + 2), frequency(j + 3)};
            quads::coefficientQuad(hz, rate, k + j);
        }
    for (; j + 1 < count; j += 2)
        coefficientPair(frequency(j), frequency(j + 1), rate, k + j);
#endif
    for (; j < count; ++j)
        k[j] = coefficientFor(frequency(j), rate);
}
