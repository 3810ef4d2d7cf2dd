#include "gam/SeedSequence.h"

#include <atomic>
#include <ctime>

namespace gam
{

namespace
{
std::atomic<std::uint32_t>& seedState()
{
    static std::atomic<std::uint32_t> s{std::uint32_t(std::time(nullptr))};
    return s;
}
} // namespace

std::uint32_t SeedSequence::next()
{
    auto& s = seedState();
    std::uint32_t current = s.load(std::memory_order_relaxed);
    while (!s.compare_exchange_weak(current, current * 1664525u + 1013904223u, std::memory_order_relaxed))
    {
    }
    return current;
}

void SeedSequence::restart(std::uint32_t s)
{
    seedState().store(s, std::memory_order_relaxed);
}

} // namespace gam
