/*
 * Hands out seeds by stepping an atomic word, either the calling thread's bound sequence or a
 * process-wide one made on first use. Each scope saves the pointer it replaces and puts it back,
 * so nested scopes must close in reverse order, on the thread that opened them.
 */
#include "gam/SeedSequence.h"

#include <ctime>

namespace gam
{

namespace
{
SeedSequence& processWide()
{
    static SeedSequence s{std::uint32_t(std::time(nullptr))};
    return s;
}

thread_local SeedSequence* bound = nullptr;
} // namespace

std::uint32_t SeedSequence::ownerStart()
{
    // A 32-bit finaliser (murmur3's): every input bit moves about half the output bits.
    std::uint32_t h = processWide().take();
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

std::uint32_t SeedSequence::take()
{
    std::uint32_t current = state.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the retry steps from the fresh state.
    while (!state.compare_exchange_weak(current, current * 1664525u + 1013904223u, std::memory_order_relaxed))
    {
    }
    return current;
}

std::uint32_t SeedSequence::next()
{
    return (bound != nullptr ? *bound : processWide()).take();
}

void SeedSequence::restart(std::uint32_t s)
{
    processWide().state.store(s, std::memory_order_relaxed);
}

SeedSequence::Scope::Scope(SeedSequence& sequence) : previous(bound)
{
    bound = &sequence;
}

void SeedSequence::Scope::close() noexcept
{
    if (open)
    {
        bound = previous;
        open = false;
    }
}

} // namespace gam
