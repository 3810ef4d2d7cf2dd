#pragma once

#include "gam/Delay.h"

#include <cstdint>
#include <vector>

// A library delay line read through any number of taps. A tap is a phase
// offset behind the write phase, read with the line's interpolation; the
// taps are sized at construction and never reallocate.
template <class Tv = float, class Tipl = gam::ipl::Linear, class Td = gam::DomainObserver>
class QMMultitap : public gam::Delay<Tv, Tipl, Td>
{
public:
    using Line = gam::Delay<Tv, Tipl, Td>;

    QMMultitap(double maxDelaySeconds, int tapCount)
        : Line(maxDelaySeconds, maxDelaySeconds), taps(size_t(tapCount > 0 ? tapCount : 1), 0u)
    {
        this->zero();
    }

    int tapCount() const noexcept { return int(taps.size()); }

    // A tap of t seconds: round(t x rate / length x 2^32) phase units.
    void setTap(int i, double seconds) { taps[size_t(i)] = this->phaseOffset(seconds); }
    void setTapPhase(int i, std::uint32_t phaseUnits) { taps[size_t(i)] = phaseUnits; }
    std::uint32_t tapPhase(int i) const { return taps[size_t(i)]; }
    const std::uint32_t* tapPhases() const { return taps.data(); }

    Tv readTap(int i) const { return this->readPhase(taps[size_t(i)]); }

    // The longest delay the ring holds, in seconds.
    double lengthSeconds() const { return double(this->size()) * this->ups(); }

private:
    std::vector<std::uint32_t> taps;
};
