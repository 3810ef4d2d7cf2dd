#include "gam/FFT.h"

#include <cmath>

namespace gam
{
namespace
{

// One group of butterflies: a += t and b = a - t with t = b w, for the count pairs from a and b.
void butterflies(float* __restrict ar, float* __restrict ai, float* __restrict br, float* __restrict bi,
                 const float* __restrict wr, const float* __restrict wi, std::uint32_t count)
{
    for (std::uint32_t j = 0; j < count; ++j)
    {
        // The complex product, term by term as std::complex forms it for finite values.
        const float tr = br[j] * wr[j] - bi[j] * wi[j];
        const float ti = br[j] * wi[j] + bi[j] * wr[j];
        br[j] = ar[j] - tr;
        bi[j] = ai[j] - ti;
        ar[j] = ar[j] + tr;
        ai[j] = ai[j] + ti;
    }
}

} // namespace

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

    // Each stage reads every (n / len)-th entry of the table e^(-2 pi i k / n), k < n / 2.
    twiddleRe.reserve(n);
    twiddleIm.reserve(n);
    for (std::uint32_t len = 2; len <= n; len <<= 1)
        for (std::uint32_t j = 0; j < len / 2; ++j)
        {
            const double a = -2.0 * M_PI * double(j * (n / len)) / double(n);
            twiddleRe.push_back(float(std::cos(a)));
            twiddleIm.push_back(float(std::sin(a)));
        }
    re.assign(n, 0.0f);
    im.assign(n, 0.0f);
}

void FFT::transform() const
{
    const float* wr = twiddleRe.data();
    const float* wi = twiddleIm.data();
    for (std::uint32_t len = 2; len <= n; len <<= 1)
    {
        const std::uint32_t half = len / 2;
        for (std::uint32_t start = 0; start < n; start += len)
            butterflies(re.data() + start, im.data() + start, re.data() + start + half,
                        im.data() + start + half, wr, wi, half);
        wr += half;
        wi += half;
    }
}

void FFT::forward(std::complex<float>* data) const
{
    for (std::uint32_t k = 0; k < n; ++k)
    {
        re[reversed[k]] = data[k].real();
        im[reversed[k]] = data[k].imag();
    }
    transform();
    for (std::uint32_t k = 0; k < n; ++k)
        data[k] = {re[k], im[k]};
}

void FFT::forwardReal(const float* x, std::complex<float>* bins, std::uint32_t count) const
{
    for (std::uint32_t k = 0; k < n; ++k)
    {
        re[reversed[k]] = x[k];
        im[reversed[k]] = 0.0f;
    }
    transform();
    if (count > n)
        count = n;
    for (std::uint32_t k = 0; k < count; ++k)
        bins[k] = {re[k], im[k]};
}

} // namespace gam
