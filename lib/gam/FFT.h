#pragma once

// In-place radix-2 complex FFT of a fixed power-of-two size; tables are
// built in the constructor, so transforms never allocate.

#include <complex>
#include <cstdint>
#include <vector>

namespace gam
{

class FFT
{
public:
    // n is rounded up to a power of two, at least 2.
    explicit FFT(std::uint32_t n);

    std::uint32_t size() const { return n; }

    // X[k] = sum x[m] e^(-2 pi i k m / n), unscaled.
    void forward(std::complex<float>* data) const;

private:
    std::uint32_t n;
    std::vector<std::uint32_t> reversed;
    std::vector<std::complex<float>> twiddle; // e^(-2 pi i k / n), k < n / 2
};

} // namespace gam
