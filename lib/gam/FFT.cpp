#include "gam/FFT.h"

#include <cmath>
#include <utility>

namespace gam
{

FFT::FFT(std::uint32_t size) : n(2)
{
    while (n < size && n < (1u << 30))
        n <<= 1;
    int bits = 0;
    while ((1u << bits) < n)
        ++bits;

    reversed.resize(n);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1u) << (bits - 1 - b);
        reversed[i] = r;
    }

    twiddle.resize(n / 2);
    for (std::uint32_t k = 0; k < n / 2; ++k)
    {
        const double a = -2.0 * M_PI * double(k) / double(n);
        twiddle[k] = {float(std::cos(a)), float(std::sin(a))};
    }
}

void FFT::forward(std::complex<float>* data) const
{
    for (std::uint32_t i = 0; i < n; ++i)
        if (i < reversed[i])
            std::swap(data[i], data[reversed[i]]);

    for (std::uint32_t len = 2; len <= n; len <<= 1)
    {
        const std::uint32_t half = len / 2;
        const std::uint32_t step = n / len;
        for (std::uint32_t start = 0; start < n; start += len)
            for (std::uint32_t j = 0; j < half; ++j)
            {
                const std::complex<float> t = data[start + j + half] * twiddle[j * step];
                data[start + j + half] = data[start + j] - t;
                data[start + j] += t;
            }
    }
}

} // namespace gam
