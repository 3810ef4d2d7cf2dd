/*
 * Replaces the program's global operator new and delete with versions built on malloc,
 * aligned_alloc and free that keep tallies per thread. A counter object arms its thread and notes
 * the tallies at that moment, and its results are the differences since then. The tallies are
 * never reset, so counters can nest.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;
thread_local std::size_t freeCount = 0;

void* allocate(std::size_t size)
{
    if (armed)
        ++allocationCount;
    // malloc(0) may return null, which would be taken for a failure below.
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (armed)
        ++allocationCount;
    const auto a = static_cast<std::size_t>(alignment);
    // aligned_alloc wants a multiple of the alignment: with 16, size 20 becomes 35 / 16 * 16 = 32
    // and size 0 becomes 16.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}

void release(void* p) noexcept
{
    // Deleting null is legal and frees nothing, so it isn't counted.
    if (p != nullptr && armed)
        ++freeCount;
    std::free(p);
}
} // namespace

ScopedAllocationCounter::ScopedAllocationCounter()
    : startAllocations(allocationCount), startFrees(freeCount), wasArmed(armed)
{
    armed = true;
}

// Restores the earlier state instead of disarming, so an outer counter goes on counting; nested
// counters must end in reverse order, on their own thread.
ScopedAllocationCounter::~ScopedAllocationCounter() { armed = wasArmed; }

std::size_t ScopedAllocationCounter::allocations() const { return allocationCount - startAllocations; }
std::size_t ScopedAllocationCounter::frees() const { return freeCount - startFrees; }

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving a noexcept function would terminate the program.
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
