/*
 * Advances each channel's four ladder states by one sample in a few Runge-Kutta steps and returns
 * the chosen stage. processSample is the scalar form; processStereo runs both channels in two or
 * four vector lanes, as lanes() decides, and falls back to processSample when the step counts
 * differ or the saturation constants are not the standard ones. The vector paths repeat the scalar
 * rounding, so a change to the order or precision of a step has to be made in all of them.
 * Settings and states live in the Channel structs, where updateTimeStep writes the step sizes.
 */
#include "dsp/filters/QMLadderFilter.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{

using Channel = QMLadderFilter::Channel;

// Shared by all filters in the process. Relaxed access is enough because no other data is
// published through it.
std::atomic<QMLadderFilter::Lanes> laneLimit{QMLadderFilter::Lanes::four};

// 3 tanh(v / 3) with single-precision steps.
inline float saturate(const Channel& ch, double v)
{
    // The argument is rounded to float before the tanh and the product is rounded again after it.
    // The vector paths round at the same two places, which equal results depend on.
    const auto vf = static_cast<float>(v);
    return static_cast<float>(ch.saturation * std::tanh(double(vf) * ch.inverseSaturation));
}

// Each stage moves at cutoff times the saturated stage before it minus its own saturated state.
// With x = 1 and all states zero, in is 3 tanh(1/3), about 0.9645, so d[0] is 0.9645 times the
// cutoff and the other three are 0.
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
    // Snapping tiny values to zero keeps a decaying tail from sinking into slow denormal numbers.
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
    // A rate below 1 leaves the previous step sizes in place, so the division never sees a zero
    // rate.
    if (rate < 1.0)
        return;
    sampleRate = rate;
    // At 44100 Hz and oversampling 2 this is 1/88200 s, about 11.3 microseconds. A channel's
    // stepsPerSample, also 2 by default, must equal oversampling for its steps to span exactly one
    // sample.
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

// Takes one slope at the start of the step, two at its midpoint and one at its end, with x held
// constant throughout the sample. The probes start from y, which must stay unchanged until all
// four slopes are known.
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
        // The weighted sum is evaluated left to right; the vector paths accumulate it in the same
        // order, since floating-point addition is not associative.
        for (int i = 0; i < 4; ++i)
            y[i] = flushState(y[i] + ch.stepSixth * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]));
    }
    // Out-of-range stages are clamped: -1 reads stage 0 and 9 reads stage 3. All four states are
    // integrated whichever one is returned.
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

// The operations saturateLanes is instantiated with. QuadOps offers the same names on four lanes,
// so one saturation source serves both widths and a new operation is needed in both.
struct PairOps
{
    using D = __m128d;
    static constexpr int lanes = 2;
    static D widen(__m128 f) { return _mm_cvtps_pd(f); }
    // The two results land in the low float lanes; the upper two become zero.
    static __m128 narrow(D v) { return _mm_cvtpd_ps(v); }
    static D splat(double v) { return _mm_set1_pd(v); }
    static D add(D a, D b) { return _mm_add_pd(a, b); }
    static D sub(D a, D b) { return _mm_sub_pd(a, b); }
    static D mul(D a, D b) { return _mm_mul_pd(a, b); }
    static D div(D a, D b) { return _mm_div_pd(a, b); }
    static D min(D a, D b) { return _mm_min_pd(a, b); }
    // The first operand is the one inverted: the result is (not a) and b.
    static D andnot(D a, D b) { return _mm_andnot_pd(a, b); }
    static D andBits(D a, D b) { return _mm_and_pd(a, b); }
    static D orBits(D a, D b) { return _mm_or_pd(a, b); }
    // 2^k from k + 1.5 x 2^52.
    static D powerOfTwo(D shifted)
    {
        // The low bits of the shifted value hold k, and the shift moves them into the exponent
        // field, where the constant adds the bias of 1023. For k = 3 the exponent becomes 1026,
        // giving 8; for k = -1 the carry drops out and leaves 1022, giving 0.5.
        return _mm_castsi128_pd(_mm_add_epi64(_mm_slli_epi64(_mm_castpd_si128(shifted), 52),
                                              _mm_set1_epi64x(0x3ff0000000000000LL)));
    }
    static void store(double* to, D v) { _mm_store_pd(to, v); }
};

#include "dsp/filters/LadderSaturation-inl.h"

inline __m128 saturateFloats(__m128 vf)
{
    return saturateLanes<PairOps>(vf);
}

inline __m128 saturatePair(Pair v)
{
    return saturateFloats(_mm_cvtpd_ps(v));
}

// The input saturator's last argument and value: with no resonance its argument is the sample itself
// at every step of the sample, and an equal float gives an equal value.
struct InputMemo
{
    __m128i bits;
    __m128 value;

    explicit InputMemo(__m128 vf) : bits(_mm_castps_si128(vf)), value(saturateFloats(vf)) {}

    __m128 operator()(Pair v)
    {
        const __m128 vf = _mm_cvtpd_ps(v);
        const __m128i b = _mm_castps_si128(vf);
        // Comparing bits rather than values keeps 0.0 and -0.0 apart. Only the two low lanes
        // count, and if either one changed both are computed again.
        if ((_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(b, bits))) & 3) != 3)
        {
            bits = b;
            value = saturateFloats(vf);
        }
        return value;
    }
};

inline Pair widen(__m128 f)
{
    return _mm_cvtps_pd(f);
}

struct PairChannels
{
    Pair cutoff, resonance, halfStep, timeStep, stepSixth;
};

inline Pair inputOf(const PairChannels& ch, Pair x, const Pair (&y)[4])
{
    return sub(x, mul(ch.resonance, y[3]));
}

inline void derivativesPair(const PairChannels& ch, Pair x, const Pair (&y)[4], Pair (&d)[4],
                            InputMemo& input)
{
    const __m128 s0 = saturatePair(y[0]);
    const __m128 s1 = saturatePair(y[1]);
    const __m128 s2 = saturatePair(y[2]);
    const __m128 s3 = saturatePair(y[3]);
    const __m128 in = input(inputOf(ch, x, y));
    d[0] = mul(ch.cutoff, widen(_mm_sub_ps(in, s0)));
    d[1] = mul(ch.cutoff, widen(_mm_sub_ps(s0, s1)));
    d[2] = mul(ch.cutoff, widen(_mm_sub_ps(s1, s2)));
    d[3] = mul(ch.cutoff, widen(_mm_sub_ps(s2, s3)));
}

inline Pair flushPair(Pair v)
{
    // -0.0 has just the sign bit set, so the inner andnot yields the absolute value. The mask then
    // clears each tiny lane to +0.0 on its own, as flushState does.
    const Pair tiny = _mm_cmplt_pd(_mm_andnot_pd(splat(-0.0), v), splat(1.0e-20));
    return _mm_andnot_pd(tiny, v);
}

inline Pair pairOf(double left, double right)
{
    // _mm_set_pd takes the high lane first, hence the swapped arguments that put left in lane 0.
    return _mm_set_pd(right, left);
}

// The saturator's constants the pair path is built for.
bool standardSaturation(const Channel& ch)
{
    // A channel with other constants is handled by processSample, which reads them from the
    // channel.
    return std::bit_cast<std::uint64_t>(ch.saturation) == std::bit_cast<std::uint64_t>(3.0) &&
           std::bit_cast<std::uint64_t>(ch.inverseSaturation) == std::bit_cast<std::uint64_t>(1.0 / 3.0);
}

int outputStageOf(const Channel& ch)
{
    return ch.outputStage < 0 ? 0 : (ch.outputStage > 3 ? 3 : ch.outputStage);
}
} // namespace

namespace
{
// The same on four lanes under AVX2 (no fused multiply-add is enabled, so every step rounds as above):
// stages 0 and 1 of both channels in one vector, stages 2 and 3 in the other.
#pragma GCC push_options
#pragma GCC target("avx2")
namespace quads
{
struct QuadOps
{
    using D = __m256d;
    static constexpr int lanes = 4;
    static D widen(__m128 f) { return _mm256_cvtps_pd(f); }
    static __m128 narrow(D v) { return _mm256_cvtpd_ps(v); }
    static D splat(double v) { return _mm256_set1_pd(v); }
    static D add(D a, D b) { return _mm256_add_pd(a, b); }
    static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
    static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
    static D div(D a, D b) { return _mm256_div_pd(a, b); }
    static D min(D a, D b) { return _mm256_min_pd(a, b); }
    static D andnot(D a, D b) { return _mm256_andnot_pd(a, b); }
    static D andBits(D a, D b) { return _mm256_and_pd(a, b); }
    static D orBits(D a, D b) { return _mm256_or_pd(a, b); }
    static D powerOfTwo(D shifted)
    {
        return _mm256_castsi256_pd(_mm256_add_epi64(_mm256_slli_epi64(_mm256_castpd_si256(shifted), 52),
                                                    _mm256_set1_epi64x(0x3ff0000000000000LL)));
    }
    static void store(double* to, D v) { _mm256_store_pd(to, v); }
};

#include "dsp/filters/LadderSaturation-inl.h"

using Quad = __m256d;

inline Quad flush(Quad v)
{
    const Quad tiny =
        _mm256_cmp_pd(_mm256_andnot_pd(_mm256_set1_pd(-0.0), v), _mm256_set1_pd(1.0e-20), _CMP_LT_OQ);
    return _mm256_andnot_pd(tiny, v);
}

struct Stepper
{
    // Lanes run left, right, left, right, so each coefficient pair is repeated for the two stages
    // a vector holds.
    Quad cutoff, halfStep, timeStep, stepSixth;
    Pair resonance, x;
    InputMemo input;

    // The upper half of y23 is stage 3 of left and right, the feedback source.
    Pair inputOf(Quad y23) const { return sub(x, mul(resonance, _mm256_extractf128_pd(y23, 1))); }

    void derivatives(Quad y01, Quad y23, Quad& d01, Quad& d23)
    {
        const __m128 s01 = saturateLanes<QuadOps>(_mm256_cvtpd_ps(y01));
        const __m128 s23 = saturateLanes<QuadOps>(_mm256_cvtpd_ps(y23));
        const __m128 in = input(inputOf(y23));
        // [in - s0, s0 - s1] and [s1 - s2, s2 - s3], in single precision as the scalar step.
        const __m128 before01 = _mm_movelh_ps(in, s01);
        // Takes the upper half of s01 and the lower half of s23, giving s1 left, s1 right, s2
        // left, s2 right: the stage before each lane of s23.
        const __m128 before23 = _mm_shuffle_ps(s01, s23, _MM_SHUFFLE(1, 0, 3, 2));
        d01 = _mm256_mul_pd(cutoff, _mm256_cvtps_pd(_mm_sub_ps(before01, s01)));
        d23 = _mm256_mul_pd(cutoff, _mm256_cvtps_pd(_mm_sub_ps(before23, s23)));
    }
};

Quad quadOf(double a, double b, double c, double d)
{
    // Unlike _mm_set_pd, setr takes the lowest lane first, so the arguments read in lane order.
    return _mm256_setr_pd(a, b, c, d);
}

StereoFrame processStereo(Channel& left, Channel& right, StereoFrame in)
{
    const Pair x = pairOf(double(in.left), double(in.right));
    const Pair resonance = pairOf(left.resonance, right.resonance);
    Quad y01 = quadOf(left.state[0], right.state[0], left.state[1], right.state[1]);
    Quad y23 = quadOf(left.state[2], right.state[2], left.state[3], right.state[3]);
    // The memo is seeded with the first step's own argument, so the first derivatives call reuses
    // it. With zero resonance and two steps, eight lookups then cost one saturation.
    Stepper st{quadOf(left.cutoff, right.cutoff, left.cutoff, right.cutoff),
               quadOf(left.halfStep, right.halfStep, left.halfStep, right.halfStep),
               quadOf(left.timeStep, right.timeStep, left.timeStep, right.timeStep),
               quadOf(left.stepSixth, right.stepSixth, left.stepSixth, right.stepSixth),
               resonance,
               x,
               InputMemo(_mm_cvtpd_ps(sub(x, mul(resonance, _mm256_extractf128_pd(y23, 1)))))};
    const Quad two = _mm256_set1_pd(2.0);
    Quad k01, k23;
    for (int step = 0; step < left.stepsPerSample; ++step)
    {
        st.derivatives(y01, y23, k01, k23);
        // k1 is saved here because the next call overwrites k01 and k23. Its probe states are
        // computed from the old slopes and passed by value before that happens.
        Quad sum01 = k01, sum23 = k23;
        st.derivatives(_mm256_add_pd(y01, _mm256_mul_pd(st.halfStep, k01)),
                       _mm256_add_pd(y23, _mm256_mul_pd(st.halfStep, k23)), k01, k23);
        sum01 = _mm256_add_pd(sum01, _mm256_mul_pd(two, k01));
        sum23 = _mm256_add_pd(sum23, _mm256_mul_pd(two, k23));
        st.derivatives(_mm256_add_pd(y01, _mm256_mul_pd(st.halfStep, k01)),
                       _mm256_add_pd(y23, _mm256_mul_pd(st.halfStep, k23)), k01, k23);
        sum01 = _mm256_add_pd(sum01, _mm256_mul_pd(two, k01));
        sum23 = _mm256_add_pd(sum23, _mm256_mul_pd(two, k23));
        st.derivatives(_mm256_add_pd(y01, _mm256_mul_pd(st.timeStep, k01)),
                       _mm256_add_pd(y23, _mm256_mul_pd(st.timeStep, k23)), k01, k23);
        y01 = flush(_mm256_add_pd(y01, _mm256_mul_pd(st.stepSixth, _mm256_add_pd(sum01, k01))));
        y23 = flush(_mm256_add_pd(y23, _mm256_mul_pd(st.stepSixth, _mm256_add_pd(sum23, k23))));
    }
    // _mm256_store_pd requires 32-byte alignment.
    alignas(32) double states[8];
    _mm256_store_pd(states, y01);
    _mm256_store_pd(states + 4, y23);
    for (int i = 0; i < 4; ++i)
    {
        // Undoes the interleaving: stage 3, for example, comes from states[6] for left and
        // states[7] for right.
        left.state[i] = states[2 * i];
        right.state[i] = states[2 * i + 1];
    }
    return {static_cast<float>(left.state[outputStageOf(left)]),
            static_cast<float>(right.state[outputStageOf(right)])};
}
} // namespace quads
#pragma GCC pop_options

bool hasQuads()
{
    // Fills in the CPU data the next call reads, in case this runs before the runtime's
    // constructors have.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}
} // namespace

QMLadderFilter::Lanes QMLadderFilter::lanes() noexcept
{
    // The CPU is queried once, on the first call, while the limit is read each time, so
    // limitLanesTo also affects filters already in use.
    static const bool quadsAvailable = hasQuads();
    return quadsAvailable && laneLimit.load(std::memory_order_relaxed) == Lanes::four ? Lanes::four
                                                                                      : Lanes::two;
}

StereoFrame QMLadderFilter::processStereo(StereoFrame in)
{
    // The vector loops use left's step count for both channels, so unequal counts must take the
    // scalar path.
    if (left.stepsPerSample != right.stepsPerSample || !standardSaturation(left) ||
        !standardSaturation(right))
        return {processSample(left, in.left), processSample(right, in.right)};
    if (lanes() == Lanes::four)
        return quads::processStereo(left, right, in);

    const PairChannels ch{pairOf(left.cutoff, right.cutoff), pairOf(left.resonance, right.resonance),
                          pairOf(left.halfStep, right.halfStep), pairOf(left.timeStep, right.timeStep),
                          pairOf(left.stepSixth, right.stepSixth)};
    const Pair x = pairOf(double(in.left), double(in.right));
    Pair y[4], k[4], sum[4], probe[4];
    for (int i = 0; i < 4; ++i)
        y[i] = pairOf(left.state[i], right.state[i]);
    InputMemo input(_mm_cvtpd_ps(inputOf(ch, x, y)));
    const Pair two = splat(2.0);
    for (int step = 0; step < left.stepsPerSample; ++step)
    {
        // k1 + 2 k2 + 2 k3 + k4 summed in that order as the k arrive.
        derivativesPair(ch, x, y, k, input);
        for (int i = 0; i < 4; ++i)
        {
            // sum starts as k1 because k is reused for every later slope.
            sum[i] = k[i];
            probe[i] = add(y[i], mul(ch.halfStep, k[i]));
        }
        derivativesPair(ch, x, probe, k, input);
        for (int i = 0; i < 4; ++i)
        {
            sum[i] = add(sum[i], mul(two, k[i]));
            probe[i] = add(y[i], mul(ch.halfStep, k[i]));
        }
        derivativesPair(ch, x, probe, k, input);
        for (int i = 0; i < 4; ++i)
        {
            sum[i] = add(sum[i], mul(two, k[i]));
            probe[i] = add(y[i], mul(ch.timeStep, k[i]));
        }
        derivativesPair(ch, x, probe, k, input);
        for (int i = 0; i < 4; ++i)
            y[i] = flushPair(add(y[i], mul(ch.stepSixth, add(sum[i], k[i]))));
    }
    for (int i = 0; i < 4; ++i)
    {
        // The low lane returns to left and the high lane to right, matching pairOf.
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

QMLadderFilter::Lanes QMLadderFilter::lanes() noexcept
{
    return Lanes::two;
}
#endif

QMLadderFilter::Lanes QMLadderFilter::limitLanesTo(Lanes widest) noexcept
{
    laneLimit.store(widest, std::memory_order_relaxed);
    // The result can be narrower than requested: asking for four without AVX2 returns two.
    return lanes();
}
