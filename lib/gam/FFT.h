#pragma once

// In-place radix-2 complex FFT of a fixed power-of-two size; tables and the
// working arrays are built in the constructor, so transforms never allocate.
// An instance transforms on one thread at a time.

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
    // The same transform of n real samples; writes bins 0 to count - 1 (count at most n).
    void forwardReal(const float* x, std::complex<float>* bins, std::uint32_t count) const;

private:
    // The butterflies over re and im, which hold the input in bit-reversed order.
    void transform() const;

    std::uint32_t n;
    std::vector<std::uint32_t> reversed;
    // e^(-2 pi i j / len) for j < len / 2, stage after stage (len = 2, 4, ..., n).
    std::vector<float> twiddleRe, twiddleIm;
    mutable std::vector<float> re, im;
};

} // namespace gam
