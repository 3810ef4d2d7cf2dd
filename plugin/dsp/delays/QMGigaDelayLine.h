#pragma once

#include "dsp/utilities/QMInterpolator.h"

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A double-precision ring read at a fractional, smoothed length. Values that
// are not normal numbers are stored as 0, so nothing odd can circulate.
class QMGigaDelayLine
{
public:
    // A zeroed ring of at least one sample; the write index starts over.
    void resize(int samples);
    void zero();

    // Linear read `length` samples behind the write index, the position
    // computed in single precision; any length wraps into the ring.
    double read(float length) const;
    void write(double x);

    // read() of four rings at once, rings[k] at lengths[k], to the bit (four lanes when the rings
    // share their size and write index).
    static void readFour(const QMGigaDelayLine* const (&rings)[4], const float (&lengths)[4],
                         double (&out)[4]);
    // write() of values[k] into rings[k].
    static void writeFour(QMGigaDelayLine* const (&rings)[4], const double (&values)[4]);

    int size = 0;
    int writeIndex = 0;
    std::vector<double> buffer;
    QMInterpolator lengthSmoother{0.01f, 0.0f};
};

// Inline: the reverb calls these every sample.
inline void QMGigaDelayLine::readFour(const QMGigaDelayLine* const (&rings)[4], const float (&lengths)[4],
                                      double (&out)[4])
{
    const int size = rings[0]->size;
    const int writeIndex = rings[0]->writeIndex;
    bool shared = true;
    for (int k = 1; k < 4; ++k)
        shared = shared && rings[k]->size == size && rings[k]->writeIndex == writeIndex;
#if defined(__SSE2__)
    // Every position that lies within two rings ahead of 0 (the common case) in four lanes: there the
    // floor is the truncation and the wrap one subtraction; anything else reads one ring at a time.
    if (shared && size < (1 << 29))
    {
        const __m128 e = _mm_add_ps(_mm_set1_ps(float(size)),
                                    _mm_sub_ps(_mm_set1_ps(float(writeIndex)), _mm_loadu_ps(lengths)));
        const __m128i whole = _mm_cvttps_epi32(e);
        const __m128i ring = _mm_set1_epi32(size);
        const __m128i inside =
            _mm_and_si128(_mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(e, _mm_setzero_ps())),
                                        _mm_cmpgt_epi32(whole, _mm_set1_epi32(-1))),
                          _mm_cmplt_epi32(whole, _mm_add_epi32(ring, ring)));
        if (_mm_movemask_epi8(inside) == 0xffff)
        {
            const __m128 frac = _mm_sub_ps(e, _mm_cvtepi32_ps(whole));
            const __m128i wrapped =
                _mm_sub_epi32(whole, _mm_andnot_si128(_mm_cmplt_epi32(whole, ring), ring));
            alignas(16) std::int32_t first[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(first), wrapped);
            const __m128i last = _mm_cmpeq_epi32(wrapped, _mm_sub_epi32(ring, _mm_set1_epi32(1)));
            __m128d a0, a1, b0, b1;
            if (_mm_movemask_epi8(last) == 0)
            {
                // No read wraps: each pair of neighbours is one load.
                const __m128d p0 = _mm_loadu_pd(rings[0]->buffer.data() + first[0]);
                const __m128d p1 = _mm_loadu_pd(rings[1]->buffer.data() + first[1]);
                const __m128d p2 = _mm_loadu_pd(rings[2]->buffer.data() + first[2]);
                const __m128d p3 = _mm_loadu_pd(rings[3]->buffer.data() + first[3]);
                a0 = _mm_unpacklo_pd(p0, p1);
                a1 = _mm_unpackhi_pd(p0, p1);
                b0 = _mm_unpacklo_pd(p2, p3);
                b1 = _mm_unpackhi_pd(p2, p3);
            }
            else
            {
                double x0[4], x1[4];
                for (int k = 0; k < 4; ++k)
                {
                    const int i = first[k];
                    x0[k] = rings[k]->buffer[size_t(i)];
                    x1[k] = rings[k]->buffer[size_t(i + 1 < size ? i + 1 : 0)];
                }
                a0 = _mm_loadu_pd(x0);
                b0 = _mm_loadu_pd(x0 + 2);
                a1 = _mm_loadu_pd(x1);
                b1 = _mm_loadu_pd(x1 + 2);
            }
            const __m128d one = _mm_set1_pd(1.0);
            const __m128d f0 = _mm_cvtps_pd(frac);
            const __m128d f1 = _mm_cvtps_pd(_mm_movehl_ps(frac, frac));
            _mm_storeu_pd(out, _mm_add_pd(_mm_mul_pd(a0, _mm_sub_pd(one, f0)), _mm_mul_pd(a1, f0)));
            _mm_storeu_pd(out + 2, _mm_add_pd(_mm_mul_pd(b0, _mm_sub_pd(one, f1)), _mm_mul_pd(b1, f1)));
            return;
        }
    }
#else
    (void)shared;
#endif
    for (int k = 0; k < 4; ++k)
        out[k] = rings[k]->read(lengths[k]);
}

inline void QMGigaDelayLine::writeFour(QMGigaDelayLine* const (&rings)[4], const double (&values)[4])
{
    bool shared = true;
    for (int k = 1; k < 4; ++k)
        shared = shared && rings[k]->size == rings[0]->size && rings[k]->writeIndex == rings[0]->writeIndex;
    if (!shared)
    {
        for (int k = 0; k < 4; ++k)
            rings[k]->write(values[k]);
        return;
    }
    for (int k = 0; k < 4; ++k)
        rings[k]->buffer[size_t(rings[k]->writeIndex)] = std::isnormal(values[k]) ? values[k] : 0.0;
    const int next = rings[0]->writeIndex + 1 >= rings[0]->size ? 0 : rings[0]->writeIndex + 1;
    for (int k = 0; k < 4; ++k)
        rings[k]->writeIndex = next;
}
