#pragma once

#include <chrono>
#include <cstdint>

// Milliseconds of a monotonic clock, 64 bits wide so that differences never wrap.
class InstallerClock
{
public:
    virtual ~InstallerClock() = default;
    virtual uint64_t nowMs() = 0;
};

class SteadyInstallerClock : public InstallerClock
{
public:
    uint64_t nowMs() override
    {
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
};
