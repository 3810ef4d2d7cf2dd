#pragma once

#include "dsp/delays/QMMultitap.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

// Four tap reads of a left and a right line in lanes (left a, left b, right a, right b), each the
// line's own linear read to the bit: the position's fraction in single precision, then
// x0 (1 - f) + x1 f. The lines must share their ring layout (`usable`).
class QMTapLanes
{
public:
    using Line = QMMultitap<float>;

    QMTapLanes(const Line& leftLine, const Line& rightLine)
        : usable(leftLine.phaseInc() == rightLine.phaseInc() && leftLine.size() == rightLine.size()),
          left(leftLine.data()), right(rightLine.data())
    {
        const std::uint32_t inc = leftLine.phaseInc();
        writePhases = _mm_setr_epi32(int(leftLine.phase()), int(leftLine.phase()), int(rightLine.phase()),
                                     int(rightLine.phase()));
        fractionBits = _mm_set1_epi32(int(inc - 1));
        shift = _mm_cvtsi32_si128(std::countr_zero(inc));
        ringMask = _mm_set1_epi32(int(leftLine.size() - 1));
        fracScale = _mm_set1_ps(1.0f / float(inc));
    }

    __m128 read(std::uint32_t leftA, std::uint32_t leftB, std::uint32_t rightA, std::uint32_t rightB) const
    {
        const __m128i p =
            _mm_sub_epi32(writePhases, _mm_setr_epi32(int(leftA), int(leftB), int(rightA), int(rightB)));
        const __m128 f = _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(p, fractionBits)), fracScale);
        const __m128i i0 = _mm_srl_epi32(p, shift);
        alignas(16) std::uint32_t first[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(first), i0);
        __m128 x0, x1;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(i0, ringMask)) == 0)
        {
            // No read wraps: each pair of neighbours is one 64-bit load.
            const __m128 leftPairs =
                _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(left + first[0])),
                             reinterpret_cast<const __m64*>(left + first[1]));
            const __m128 rightPairs =
                _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(right + first[2])),
                             reinterpret_cast<const __m64*>(right + first[3]));
            x0 = _mm_shuffle_ps(leftPairs, rightPairs, _MM_SHUFFLE(2, 0, 2, 0));
            x1 = _mm_shuffle_ps(leftPairs, rightPairs, _MM_SHUFFLE(3, 1, 3, 1));
        }
        else
        {
            alignas(16) std::uint32_t second[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(second),
                            _mm_and_si128(_mm_add_epi32(i0, _mm_set1_epi32(1)), ringMask));
            x0 = _mm_setr_ps(left[first[0]], left[first[1]], right[first[2]], right[first[3]]);
            x1 = _mm_setr_ps(left[second[0]], left[second[1]], right[second[2]], right[second[3]]);
        }
        return _mm_add_ps(_mm_mul_ps(x0, _mm_sub_ps(_mm_set1_ps(1.0f), f)), _mm_mul_ps(x1, f));
    }

    const bool usable;

private:
    const float* left;
    const float* right;
    __m128i writePhases;
    __m128i fractionBits;
    __m128i shift;
    __m128i ringMask;
    __m128 fracScale;
};
#endif
