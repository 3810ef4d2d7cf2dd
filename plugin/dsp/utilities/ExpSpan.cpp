#include "dsp/utilities/ExpSpan.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>

namespace
{
// e^x = 2^(k + i / 32) e^t: z = 32 x / ln 2 rounded to ki = 32 k + i, t = (z - ki) ln 2 / 32, |t| <= ln 2
// / 64.
constexpr double toSteps = 46.166241308446828;     // 32 / ln 2
constexpr double fromSteps = 0.021660849392498291; // ln 2 / 32
// Adding it rounds a double below 2^51 to an integer held in the low bits of its mantissa.
constexpr double roundingShift = 6755399441055744.0; // 1.5 * 2^52

// The bits of 2^(i / 32) less i << 47, so that adding ki << 47 (modulo 2^64) gives the bits of 2^(ki / 32).
std::array<std::uint64_t, 32> makeSteps()
{
    std::array<std::uint64_t, 32> steps{};
    for (std::uint64_t i = 0; i < 32; ++i)
        steps[i] = std::bit_cast<std::uint64_t>(std::exp2(static_cast<double>(i) / 32.0)) - (i << 47);
    return steps;
}
const std::array<std::uint64_t, 32> steps = makeSteps();

// e^x of two doubles; relative error below 2^-39.
inline __m128d expPair(__m128d x)
{
    const __m128d z = _mm_mul_pd(x, _mm_set1_pd(toSteps));
    const __m128d shifted = _mm_add_pd(z, _mm_set1_pd(roundingShift));
    const __m128d kd = _mm_sub_pd(shifted, _mm_set1_pd(roundingShift));
    const __m128d t = _mm_mul_pd(_mm_sub_pd(z, kd), _mm_set1_pd(fromSteps));
    // e^t to the fourth power of t: the first term left out is below 2^-39 here.
    __m128d p = _mm_set1_pd(1.0 / 24.0);
    p = _mm_add_pd(_mm_mul_pd(p, t), _mm_set1_pd(1.0 / 6.0));
    p = _mm_add_pd(_mm_mul_pd(p, t), _mm_set1_pd(0.5));
    p = _mm_add_pd(_mm_mul_pd(p, t), _mm_set1_pd(1.0));
    p = _mm_add_pd(_mm_mul_pd(p, t), _mm_set1_pd(1.0));
    const __m128i ki = _mm_castpd_si128(shifted);
    const auto low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(ki));
    const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(ki, ki)));
    const __m128i table =
        _mm_set_epi64x(static_cast<long long>(steps[high & 31u]), static_cast<long long>(steps[low & 31u]));
    const __m128d scale = _mm_castsi128_pd(_mm_add_epi64(table, _mm_slli_epi64(ki, 47)));
    return _mm_mul_pd(p, scale);
}

// The lanes (bit j for value j) whose double's float rounding the approximation's error could move, from
// the low 32 bits of each: within 2^21 of the 2^29 steps of a double below one float step from the half-way
// point (1/256 of a float step; the library's own result lies within 0.002 of one).
inline int nearHalfway(__m128i low)
{
    const __m128i offset =
        _mm_add_epi32(_mm_and_si128(low, _mm_set1_epi32(0x1fffffff)), _mm_set1_epi32(0x200000 - 0x10000000));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(
        _mm_cmpgt_epi32(offset, _mm_set1_epi32(-1)), _mm_cmplt_epi32(offset, _mm_set1_epi32(0x400000)))));
}

// The lanes whose result is not a normal float (or whose value is NaN).
inline int outsideRange(__m128 x)
{
    return ~_mm_movemask_ps(
               _mm_and_ps(_mm_cmpgt_ps(x, _mm_set1_ps(-87.0f)), _mm_cmplt_ps(x, _mm_set1_ps(88.0f)))) &
           15;
}

// The library's exponential of the values x held, in the lanes marked (bit j for value j).
inline void libraryLanes(float* values, __m128 x, int lanes)
{
    if (lanes == 0)
        return;
    alignas(16) float in[4];
    _mm_store_ps(in, x);
    for (int j = 0; j < 4; ++j)
        if ((lanes & (1 << j)) != 0)
            values[j] = std::exp(in[j]);
}

void expSpanSse2(float* values, int n) noexcept
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 x = _mm_loadu_ps(values + k);
        const __m128d lowPair = expPair(_mm_cvtps_pd(x));
        const __m128d highPair = expPair(_mm_cvtps_pd(_mm_movehl_ps(x, x)));
        _mm_storeu_ps(values + k, _mm_movelh_ps(_mm_cvtpd_ps(lowPair), _mm_cvtpd_ps(highPair)));
        libraryLanes(values + k, x,
                     outsideRange(x) |
                         nearHalfway(_mm_castps_si128(_mm_shuffle_ps(
                             _mm_castpd_ps(lowPair), _mm_castpd_ps(highPair), _MM_SHUFFLE(2, 0, 2, 0)))));
    }
    for (; k < n; ++k)
        values[k] = std::exp(values[k]);
}

// The same with four values per vector and fused multiply-adds, where the CPU has AVX2 and FMA.
__attribute__((target("avx2,fma"))) void expSpanAvx2(float* values, int n) noexcept
{
    int k = 0;
    for (; k + 4 <= n; k += 4)
    {
        const __m128 x = _mm_loadu_ps(values + k);
        const __m256d z = _mm256_mul_pd(_mm256_cvtps_pd(x), _mm256_set1_pd(toSteps));
        const __m256d shifted = _mm256_add_pd(z, _mm256_set1_pd(roundingShift));
        const __m256d kd = _mm256_sub_pd(shifted, _mm256_set1_pd(roundingShift));
        const __m256d t = _mm256_mul_pd(_mm256_sub_pd(z, kd), _mm256_set1_pd(fromSteps));
        __m256d p = _mm256_set1_pd(1.0 / 24.0);
        p = _mm256_fmadd_pd(p, t, _mm256_set1_pd(1.0 / 6.0));
        p = _mm256_fmadd_pd(p, t, _mm256_set1_pd(0.5));
        p = _mm256_fmadd_pd(p, t, _mm256_set1_pd(1.0));
        p = _mm256_fmadd_pd(p, t, _mm256_set1_pd(1.0));
        const __m256i ki = _mm256_castpd_si256(shifted);
        const __m256i table = _mm256_i64gather_epi64(reinterpret_cast<const long long*>(steps.data()),
                                                     _mm256_and_si256(ki, _mm256_set1_epi64x(31)), 8);
        const __m256d y =
            _mm256_mul_pd(p, _mm256_castsi256_pd(_mm256_add_epi64(table, _mm256_slli_epi64(ki, 47))));
        _mm_storeu_ps(values + k, _mm256_cvtpd_ps(y));
        const __m128i low = _mm256_castsi256_si128(
            _mm256_permutevar8x32_epi32(_mm256_castpd_si256(y), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
        libraryLanes(values + k, x, outsideRange(x) | nearHalfway(low));
    }
    for (; k < n; ++k)
        values[k] = std::exp(values[k]);
}

bool cpuHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
const bool hasAvx2 = cpuHasAvx2();
} // namespace

bool expSpanHasForm(int form) noexcept
{
    return form == 0 || form == 1 || (form == 2 && hasAvx2);
}

void expSpanForm(int form, float* values, int n) noexcept
{
    if (form == 2 && hasAvx2)
        expSpanAvx2(values, n);
    else if (form == 1)
        expSpanSse2(values, n);
    else
        for (int k = 0; k < n; ++k)
            values[k] = std::exp(values[k]);
}

void expSpan(float* values, int n) noexcept
{
    if (hasAvx2)
        expSpanAvx2(values, n);
    else
        expSpanSse2(values, n);
}

#else

bool expSpanHasForm(int form) noexcept
{
    return form == 0;
}

void expSpanForm(int, float* values, int n) noexcept
{
    for (int k = 0; k < n; ++k)
        values[k] = std::exp(values[k]);
}

void expSpan(float* values, int n) noexcept
{
    expSpanForm(0, values, n);
}

#endif
