#pragma once

// Empties a delay ring without zeroing all of it in one call.
//
// start() marks the ring stale. Before each read, step() zeroes at once the
// samples that read can reach, plus one chunk of the older ones; after each
// write, wrote() counts the new sample as clean. A line cleared this way reads
// exactly as if zero() had run at start(), whatever delays it is read at, and
// the cost of a long ring is spread over size / chunk samples.
//
// Works on any line with the members of gam::Delay (size, phase, phaseInc,
// delayPhase, data). A re-size of the ring already zeroes it: call finish().

#include <algorithm>
#include <cstdint>

namespace gam
{

class RingClear
{
public:
    // Samples behind the write position that a read at the line's set delay
    // touches, counting `before` neighbours older than the read position and
    // `after` newer ones (0 and 1 for linear reads, 1 and 2 for cubic).
    template <class Line>
    static std::uint32_t reach(const Line& line, std::uint32_t before = 0, std::uint32_t after = 1)
    {
        const std::uint32_t size = line.size();
        const std::uint32_t mask = size - 1;
        const std::uint32_t inc = line.phaseInc();
        const std::uint32_t writeIndex = line.phase() / inc;
        const std::uint32_t readIndex = (line.phase() - line.delayPhase()) / inc;
        std::uint32_t back = (writeIndex - readIndex) & mask;
        if (back == 0)
            back = size; // the read position is the next write: the oldest sample
        // The newer neighbours can reach the write position itself, which is
        // also the oldest sample of the ring.
        if (after >= back)
            return size;
        return std::min<std::uint32_t>(size, back + before);
    }

    // Zeroes the n samples written most recently (all of them when n >= size).
    template <class Line> static void zeroRecent(Line& line, std::uint32_t n)
    {
        const std::uint32_t size = line.size();
        n = std::min(n, size);
        const std::uint32_t mask = size - 1;
        const std::uint32_t writeIndex = line.phase() / line.phaseInc();
        auto* buf = line.data();
        // [writeIndex - n, writeIndex) in at most two runs
        const std::uint32_t first = (writeIndex - n) & mask;
        if (first + n <= size)
            std::fill(buf + first, buf + first + n, 0);
        else
        {
            std::fill(buf + first, buf + size, 0);
            std::fill(buf, buf + (first + n - size), 0);
        }
    }

    void start() { clean = 0; }
    void finish() { clean = done; }
    bool pending() const { return clean != done; }

    // Before a read at the line's present delay.
    template <class Line>
    void step(Line& line, std::uint32_t chunk, std::uint32_t before = 0, std::uint32_t after = 1)
    {
        if (clean == done)
            return;
        const std::uint32_t size = line.size();
        const std::uint32_t need = std::max(reach(line, before, after), std::min(size, clean + chunk));
        if (need > clean)
        {
            zeroBand(line, clean, need);
            clean = need;
        }
        if (clean >= size)
            clean = done;
    }

    // After a write.
    void wrote()
    {
        if (clean != done)
            ++clean;
    }

private:
    static constexpr std::uint32_t done = 0xFFFFFFFFu;

    // Zeroes the samples from `from` + 1 to `to` behind the write position.
    template <class Line> static void zeroBand(Line& line, std::uint32_t from, std::uint32_t to)
    {
        const std::uint32_t size = line.size();
        const std::uint32_t writeIndex = line.phase() / line.phaseInc();
        auto* buf = line.data();
        // [writeIndex - to, writeIndex - from) in at most two runs
        const std::uint32_t n = to - from;
        const std::uint32_t first = (writeIndex - to) & (size - 1);
        if (first + n <= size)
            std::fill(buf + first, buf + first + n, 0);
        else
        {
            std::fill(buf + first, buf + size, 0);
            std::fill(buf, buf + (first + n - size), 0);
        }
    }

    std::uint32_t clean = done;
};

} // namespace gam
