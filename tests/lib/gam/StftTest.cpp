/*
 * Checks the FFT against a directly summed transform, the real-input version against the complex
 * one, and the STFT that frames a stream of samples. The STFT is fed one sample a call and returns
 * true when a new frame is ready, after which its bins can be read. Window length, hop, window
 * shape and amplitude scale are checked at two sample rates.
 */
#include "gam/FFT.h"
#include "gam/STFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{

TEST(GamStft, FftMatchesTheDirectTransform)
{
    for (std::uint32_t n : {2u, 8u, 64u, 512u})
    {
        gam::FFT fft(n);
        std::vector<std::complex<float>> x(n), ref(n);
        for (std::uint32_t i = 0; i < n; ++i)
            x[i] = {float(std::sin(0.3 * i) + 0.1 * i), float(std::cos(1.7 * i))};
        for (std::uint32_t k = 0; k < n; ++k)
        {
            // The reference is the defining sum, done in double so that its own rounding stays far
            // below the tolerance, which grows with n.
            std::complex<double> acc = 0;
            for (std::uint32_t m = 0; m < n; ++m)
                acc +=
                    std::complex<double>(x[m]) * std::exp(std::complex<double>(0, -2.0 * M_PI * k * m / n));
            ref[k] = std::complex<float>(acc);
        }
        fft.forward(x.data());
        for (std::uint32_t k = 0; k < n; ++k)
            ASSERT_LT(std::abs(x[k] - ref[k]), 1e-3f * float(n)) << n << " bin " << k;
    }
    // Sizes go up to the next power of two and never below 2: 600 becomes 1024 and 0 becomes 2.
    EXPECT_EQ(gam::FFT(600).size(), 1024u);
    EXPECT_EQ(gam::FFT(0).size(), 2u);
}

TEST(GamStft, RealTransformEqualsTheComplexOneBitForBit)
{
    for (std::uint32_t n : {2u, 4u, 16u, 512u, 1024u})
    {
        gam::FFT fft(n);
        std::vector<float> x(n);
        // The bins start out as 7 + 7i, with two slots more than n, so a write past the requested
        // count shows up as a changed value.
        std::vector<std::complex<float>> full(n), bins(n + 2, {7.0f, 7.0f});
        for (std::uint32_t i = 0; i < n; ++i)
        {
            x[i] = float(std::sin(0.7 * i) * std::exp(-0.01 * i));
            full[i] = {x[i], 0.0f};
        }
        // The transform works in place and overwrites full, which is why the real input is kept
        // separately in x.
        fft.forward(full.data());
        fft.forwardReal(x.data(), bins.data(), n / 2 + 1);
        for (std::uint32_t k = 0; k <= n / 2; ++k)
        {
            ASSERT_EQ(bins[k].real(), full[k].real()) << n << " bin " << k;
            ASSERT_EQ(bins[k].imag(), full[k].imag()) << n << " bin " << k;
        }
        EXPECT_EQ(bins[n / 2 + 1], std::complex<float>(7.0f, 7.0f)) << "wrote past the bins asked for";
        // A count beyond the size writes n bins and no more.
        fft.forwardReal(x.data(), bins.data(), n + 2);
        EXPECT_EQ(bins[n + 1], std::complex<float>(7.0f, 7.0f));
    }
}

TEST(GamStft, FramesWindowAndBins)
{
    struct Case
    {
        double rate;
        std::uint32_t win, hop;
        int bin; // a sine centred on this bin
    };
    for (const auto& c : {Case{44100, 512, 128, 10}, Case{48000, 1024, 256, 37}, Case{44100, 1024, 256, 100}})
    {
        SCOPED_TRACE(testing::Message() << c.win << "/" << c.hop << " at " << c.rate);
        gam::Domain d(c.rate);
        gam::STFT stft(c.win, c.hop);
        stft.domain(d);
        EXPECT_EQ(stft.numBins(), c.win / 2 + 1);
        EXPECT_DOUBLE_EQ(stft.binFreq(), c.rate / c.win);
        // The Hamming window as written, up to the amplitude scale.
        const float w0 = stft.window(0), wq = stft.window(c.win / 4), wh = stft.window(c.win / 2);
        // The window is 0.53836 - 0.46164 * cos(2 pi i / win). The cosine is 1 at the start, 0 at
        // a quarter and -1 at the middle, so dividing by window(0) cancels the scale and leaves
        // ratios of about 7.02 and 13.03.
        EXPECT_NEAR(wq / w0, 0.53836 / (0.53836 - 0.46164), 1e-4);
        EXPECT_NEAR(wh / w0, 1.0 / (0.53836 - 0.46164), 1e-3);

        // Bin 10 of 512 at 44100 Hz is 861.33 Hz. A whole number of cycles fits the window, so
        // hardly anything leaks into distant bins.
        const double f = c.bin * c.rate / c.win;
        std::vector<int> frames;
        for (int n = 0; n < int(c.win) * 4; ++n)
            if (stft(float(0.5 * std::sin(2.0 * M_PI * f * n / c.rate))))
                frames.push_back(n);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0], int(c.win) - 1); // the first frame once the window is full
        for (std::size_t i = 1; i < frames.size(); ++i)
            EXPECT_EQ(frames[i] - frames[i - 1], int(c.hop));
        // The bins are scaled so that a centred sine reads as its own amplitude, here 0.5.
        EXPECT_NEAR(std::abs(stft.bin(std::uint32_t(c.bin))), 0.5, 0.01);
        EXPECT_LT(std::abs(stft.bin(std::uint32_t(c.bin + 5))), 0.001);
        EXPECT_LT(std::abs(stft.bin(0)), 0.01);
    }

    gam::STFT odd(600, 0); // held to a power of two and a hop of at least 1
    EXPECT_EQ(odd.sizeWin(), 1024u);
    EXPECT_EQ(odd.sizeHop(), 1u);
}

} // namespace
