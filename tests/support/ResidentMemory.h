#pragma once

// The process's resident memory across the rounds of a long session, judged by the least a stretch of
// rounds came down to: what a round holds depends on its rate and contents (tens of MB apart), so a leak
// shows as a rising floor while a heavy round only lifts a peak. Freed memory the allocator keeps for
// itself is handed back before each reading, so it does not count.
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The process's resident memory in bytes (0 where /proc cannot tell).
inline std::int64_t residentBytes()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr)
        return 0;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(f, "%lld %lld", &size, &resident) == 2;
    std::fclose(f);
    return read ? resident * static_cast<std::int64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

class ResidentMemoryWatch
{
public:
    // The first `stretch` rounds warm up; the floor of the next stretch is compared with the floor of the
    // last one, once at least three stretches have run.
    explicit ResidentMemoryWatch(std::size_t stretchRounds) : stretch(stretchRounds) {}

    void afterRound()
    {
        malloc_trim(0);
        readings.push_back(residentBytes());
    }
    bool judged() const { return stretch > 0 && readings.size() >= 3 * stretch; }
    std::int64_t early() const { return floorOf(stretch); }
    std::int64_t late() const { return floorOf(readings.size() - stretch); }
    std::int64_t growth() const { return judged() ? late() - early() : 0; }

private:
    std::int64_t floorOf(std::size_t from) const
    {
        const auto start = readings.begin() + static_cast<std::ptrdiff_t>(from);
        return *std::min_element(start, start + static_cast<std::ptrdiff_t>(stretch));
    }

    std::size_t stretch;
    std::vector<std::int64_t> readings;
};
