#pragma once

// Fractional delay line on a power-of-two ring with a 32-bit write phase.
//
// The ring holds the next power of two at or above maxDelay x rate samples
// (at least 2); one sample is 2^32 / length phase units. A delay of t seconds
// is the phase offset round(t x rate / length x 2^32), so delays alias modulo
// the ring. operator() reads first, then writes: a delay of D samples returns
// the input of D calls ago. The ring is re-sized when the rate changes (only
// then does it allocate); a change of length loses the contents.

#include "gam/Domain.h"
#include "gam/IplLinear.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gam
{

template <class Tv = float, class Tipl = ipl::Linear, class Td = DomainObserver> class Delay : public Td
{
public:
    // Rings are capped at 2^27 samples.
    static constexpr std::uint32_t maxLength = 1u << 27;

    Delay() : Delay(0.0, 0.0) {}
    Delay(double maxDelaySeconds, double delaySeconds)
        : maxSeconds(maxDelaySeconds), delaySeconds(delaySeconds)
    {
        resize();
    }

    // Re-sizes the ring for this maximum at the current rate.
    void maxDelay(double seconds)
    {
        maxSeconds = seconds;
        resize();
    }
    double maxDelay() const { return maxSeconds; }

    void delay(double seconds)
    {
        delaySeconds = seconds;
        offset = phaseOffset(seconds);
    }
    double delay() const { return delaySeconds; }

    // Delay in phase units, set directly.
    void delayPhase(std::uint32_t phaseUnits) { offset = phaseUnits; }
    std::uint32_t delayPhase() const { return offset; }

    // round(seconds x rate / length x 2^32), wrapped into 32 bits.
    std::uint32_t phaseOffset(double seconds) const
    {
        const double u = seconds * this->spu() * double(inc);
        // Within one ring forwards: std::round and the wrap taken inline, the same value.
        if (u >= 0.0 && u < 4294967295.5)
        {
            const auto whole = std::uint64_t(u);
            return std::uint32_t(whole + (u - double(whole) >= 0.5 ? 1 : 0));
        }
        double v = std::round(u);
        if (!std::isfinite(v))
            return 0;
        v -= std::floor(v / 4294967296.0) * 4294967296.0;
        return std::uint32_t(std::min(v, 4294967295.0));
    }

    // Reads at the delay, then writes x and advances.
    Tv operator()(Tv x)
    {
        const Tv v = read();
        write(x);
        return v;
    }

    // Read at the set delay, relative to the next write position.
    Tv read() const { return readPhase(offset); }
    // Read t seconds behind the next write position.
    Tv read(double seconds) const { return readPhase(phaseOffset(seconds)); }
    // Read at (write phase - offset).
    Tv readPhase(std::uint32_t phaseOffsetUnits) const
    {
        const std::uint32_t p = writePhase - phaseOffsetUnits;
        const float f = float(p & (inc - 1)) * fracScale;
        return Tipl::read(buf.data(), mask, p >> shift, f);
    }

    void write(Tv x)
    {
        buf[writePhase >> shift] = x;
        writePhase += inc;
    }

    void zero() { std::fill(buf.begin(), buf.end(), Tv(0)); }

    std::uint32_t size() const { return mask + 1; }
    std::uint32_t phase() const { return writePhase; }
    std::uint32_t phaseInc() const { return inc; }
    // Index of the next write.
    std::uint32_t writeIndex() const { return writePhase >> shift; }
    Tv* data() { return buf.data(); }
    const Tv* data() const { return buf.data(); }

    void onDomainChange(double) override { resize(); }

private:
    static std::uint32_t lengthFor(double samples)
    {
        std::uint32_t n = 2;
        if (!(samples > 2.0))
            return n;
        while (n < maxLength && double(n) < samples)
            n <<= 1;
        return n;
    }

    void resize()
    {
        const std::uint32_t n = lengthFor(maxSeconds * this->spu());
        if (n != mask + 1 || buf.empty())
        {
            buf.assign(n, Tv(0));
            mask = n - 1;
            shift = 0;
            while ((std::uint64_t(1) << (32 - shift)) > n)
                ++shift;
            inc = std::uint32_t(1) << shift;
            fracScale = 1.0f / float(inc);
        }
        offset = phaseOffset(delaySeconds);
    }

    std::vector<Tv> buf;
    std::uint32_t mask = 0;
    std::uint32_t shift = 31;
    std::uint32_t inc = 1u << 31;
    float fracScale = 1.0f / float(1u << 31);
    std::uint32_t writePhase = 0;
    std::uint32_t offset = 0;
    double maxSeconds; // seconds are kept in double so whole-sample delays stay exact
    double delaySeconds;
};

} // namespace gam
