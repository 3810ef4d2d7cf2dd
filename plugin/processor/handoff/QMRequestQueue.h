#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// A fixed-capacity ring that carries requests from one producer (the message thread) to one consumer (the
// audio thread). Neither side blocks, locks or allocates: a push into a full ring is refused, a pop from an
// empty one returns false. The slots are plain copies, so records must be trivially copyable.
template <typename Record, std::size_t Capacity> class QMRequestQueue
{
    static_assert(std::is_trivially_copyable_v<Record>, "requests cross the threads as plain copies");
    static_assert(Capacity > 0, "a queue needs at least one slot");

public:
    QMRequestQueue() = default;
    QMRequestQueue(const QMRequestQueue&) = delete;
    QMRequestQueue& operator=(const QMRequestQueue&) = delete;

    static constexpr std::size_t capacity() noexcept { return Capacity; }

    // Producer: false when the ring is full (the request is dropped, nothing waits).
    bool push(const Record& record) noexcept
    {
        const auto write = writeIndex.load(std::memory_order_relaxed);
        if (write - readIndex.load(std::memory_order_acquire) >= Capacity)
            return false;
        slots[static_cast<std::size_t>(write % Capacity)] = record;
        writeIndex.store(write + 1, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest request, or false when there is none.
    bool pop(Record& record) noexcept
    {
        const auto read = readIndex.load(std::memory_order_relaxed);
        if (read == writeIndex.load(std::memory_order_acquire))
            return false;
        record = slots[static_cast<std::size_t>(read % Capacity)];
        readIndex.store(read + 1, std::memory_order_release);
        return true;
    }

    // Consumer: hands every request present at the call to `apply`, oldest first; requests pushed meanwhile
    // wait for the next drain, so one call is bounded by the capacity. Returns how many were applied.
    template <typename Apply> std::size_t drain(Apply&& apply) noexcept
    {
        const auto read = readIndex.load(std::memory_order_relaxed);
        const auto end = writeIndex.load(std::memory_order_acquire);
        for (auto i = read; i != end; ++i)
        {
            const Record record = slots[static_cast<std::size_t>(i % Capacity)];
            readIndex.store(i + 1, std::memory_order_release);
            apply(record);
        }
        return static_cast<std::size_t>(end - read);
    }

    // Either side: a snapshot of the number of waiting requests.
    std::size_t size() const noexcept
    {
        // The read index first: it can only have grown less than the write index since.
        const auto read = readIndex.load(std::memory_order_acquire);
        return static_cast<std::size_t>(writeIndex.load(std::memory_order_acquire) - read);
    }
    bool empty() const noexcept { return size() == 0; }

    // Either side: how many requests were ever pushed, and how many the consumer has taken. A request
    // pushed before pushedCount() returned n is gone from the ring once poppedCount() reaches n.
    std::uint64_t pushedCount() const noexcept { return writeIndex.load(std::memory_order_acquire); }
    std::uint64_t poppedCount() const noexcept { return readIndex.load(std::memory_order_acquire); }

private:
    // The indices only grow; a slot is the index modulo the capacity. Each sits on its own cache line.
    alignas(64) std::atomic<std::uint64_t> writeIndex{0};
    alignas(64) std::atomic<std::uint64_t> readIndex{0};
    std::array<Record, Capacity> slots{};
};
