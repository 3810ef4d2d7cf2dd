#pragma once

#include <cstddef>

// Counts heap allocations and frees made on the current thread while a ScopedAllocationCounter is alive.
// The test binary replaces the global operator new and delete to feed it.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t allocations() const;
    std::size_t frees() const;

    ScopedAllocationCounter(const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator=(const ScopedAllocationCounter&) = delete;

private:
    std::size_t startAllocations;
    std::size_t startFrees;
    bool wasArmed;
};
