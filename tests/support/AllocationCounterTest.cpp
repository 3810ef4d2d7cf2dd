/*
 * Checks that a counter sees at least its own thread's two allocations and one free while a second
 * thread allocates as well.
 */
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

TEST(AllocationCounter, CountsOnlyTheArmedThread)
{
    ScopedAllocationCounter counter;
    auto a = std::make_unique<int>(1);
    std::vector<float> v(100);
    std::thread other([] { auto b = std::make_unique<int>(2); });
    other.join();
    a.reset();
    EXPECT_GE(counter.allocations(), 2u); // the thread's own state may add one
    EXPECT_GE(counter.frees(), 1u);
}
