#pragma once

// The process-wide seed sequence: it starts from the clock (seconds since the
// epoch) and continues s = 1664525 s + 1013904223 for every further seed.
// Generators built without a seed take the next one; tests pass their own.

#include <cstdint>

namespace gam
{

class SeedSequence
{
public:
    // The next seed; thread-safe.
    static std::uint32_t next();
    // Restarts the sequence at s (tests only).
    static void restart(std::uint32_t s);
};

} // namespace gam
