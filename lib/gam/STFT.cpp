/*
 * Pushes go into a ring whose index wraps by mask, which relies on the power-of-two size. Two
 * saturating counters gate the transform, one for the first full window and one for the hop. When
 * both are full, the ring is unrolled through the scaled window into frame and transformed into
 * bins.
 */
#include "gam/STFT.h"

#include <algorithm>
#include <cmath>

namespace gam
{

STFT::STFT(std::uint32_t winSize, std::uint32_t hopSize)
    : fft(winSize), hop(std::clamp(hopSize, 1u, fft.size()))
{
    const std::uint32_t n = fft.size();
    win.resize(n);
    double sum = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        win[i] = float(0.53836 - 0.46164 * std::cos(2.0 * M_PI * double(i) / double(n)));
        sum += win[i];
    }
    // The amplitude scale is folded into the window.
    const double scale = 2.0 / sum;
    for (auto& w : win)
        w = float(w * scale);
    ring.assign(n, 0.0f);
    frame.assign(n, 0.0f);
    bins.assign(n / 2 + 1, {});
}

bool STFT::operator()(float x)
{
    const std::uint32_t n = fft.size();
    ring[writePos] = x;
    writePos = (writePos + 1) & (n - 1);
    if (filled < n)
        ++filled;
    if (sinceFrame < hop)
        ++sinceFrame;
    // With N = 1024 and a hop of 256, the first frame comes on push 1024, the next on 1280.
    if (filled < n || sinceFrame < hop)
        return false;
    sinceFrame = 0;

    // Oldest sample first: the ring position just written over next.
    for (std::uint32_t i = 0; i < n; ++i)
        frame[i] = ring[(writePos + i) & (n - 1)] * win[i];
    fft.forwardReal(frame.data(), bins.data(), n / 2 + 1);
    return true;
}

void STFT::reset()
{
    std::fill(ring.begin(), ring.end(), 0.0f);
    std::fill(bins.begin(), bins.end(), std::complex<float>());
    writePos = filled = sinceFrame = 0;
}

} // namespace gam
