#pragma once

// Sliding short-time Fourier transform: a window of N samples (a power of
// two) advanced by H samples. Once N samples have arrived, every H-th push
// transforms the latest N samples under the Hamming window
// 0.53836 - 0.46164 cos(2 pi n / N) and keeps N / 2 + 1 complex bins, bin k
// at k x rate / N. Bins are scaled by 2 / sum(window), so a sine of
// amplitude A centred on a bin reads |X(k)| = A. Pad size 0; nothing
// allocates after construction.

#include "gam/Domain.h"
#include "gam/FFT.h"

#include <complex>
#include <cstdint>
#include <vector>

namespace gam
{

class STFT : public DomainObserver
{
public:
    // winSize is rounded up to a power of two (at least 2); hopSize is held to 1..winSize.
    explicit STFT(std::uint32_t winSize = 1024, std::uint32_t hopSize = 256);

    // Pushes one sample; true when this push completed and transformed a frame.
    bool operator()(float x);

    std::uint32_t sizeWin() const { return fft.size(); }
    std::uint32_t sizeHop() const { return hop; }
    std::uint32_t numBins() const { return fft.size() / 2 + 1; }
    // Hz between bins at the domain's rate.
    double binFreq() const { return spu() / double(fft.size()); }

    const std::complex<float>& bin(std::uint32_t k) const { return bins[k < numBins() ? k : numBins() - 1]; }
    const std::complex<float>* binData() const { return bins.data(); }
    float window(std::uint32_t n) const { return win[n % win.size()]; }

    // Forgets the input and the bins.
    void reset();

private:
    FFT fft;
    std::uint32_t hop;
    std::vector<float> win;
    std::vector<float> ring;
    std::vector<float> frame;
    std::vector<std::complex<float>> bins;
    std::uint32_t writePos = 0;
    std::uint32_t filled = 0;
    std::uint32_t sinceFrame = 0;
};

} // namespace gam
