#pragma once

#include <array>
#include <atomic>

// What the audio thread reads of a touch controller: the four values of the device program's current mode
// and the mode. The modulator owns it; the program it links writes into it on the message thread, and only
// while it is the store's writer, so a program that was unlinked, or deleted with its block, leaves it alone.
struct LightpadValueStore
{
    static constexpr int numValues = 4;

    std::array<std::atomic<float>, numValues> values{};
    std::atomic<int> mode{0};
    std::atomic<const void*> writer{nullptr};

    void publish(const void* from, int newMode, const std::array<float, numValues>& newValues) noexcept
    {
        if (writer.load(std::memory_order_acquire) != from)
            return;
        for (size_t i = 0; i < values.size(); ++i)
            values[i].store(newValues[i], std::memory_order_relaxed);
        mode.store(newMode, std::memory_order_release);
    }

    // No writer, all values 0, mode 0.
    void clear() noexcept
    {
        writer.store(nullptr, std::memory_order_release);
        for (auto& v : values)
            v.store(0.0f, std::memory_order_relaxed);
        mode.store(0, std::memory_order_release);
    }
};
