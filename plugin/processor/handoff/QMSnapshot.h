#pragma once

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// A value that the message thread replaces and the audio thread reads, handed over as an immutable
// snapshot swapped atomically. The audio thread pins the snapshot it reads; a replaced snapshot is kept
// on the message thread until no reader can still hold it, then freed by collect() (the processor's
// timer). The audio side never allocates, frees, locks or waits.
template <typename T>
class QMSnapshot
{
public:
    explicit QMSnapshot(T initial = T{}) : current(new T(std::move(initial))) {}

    ~QMSnapshot()
    {
        delete current.load();
        for (auto* old : retired)
            delete old;
    }

    QMSnapshot(const QMSnapshot&) = delete;
    QMSnapshot& operator=(const QMSnapshot&) = delete;

    // Message thread: publishes a new value. The previous one waits in the retired list.
    void publish(T value)
    {
        auto* fresh = new T(std::move(value));
        retired.push_back(current.exchange(fresh));
        collect();
    }

    // Message thread: the value as last published (never touched by the audio thread's writes).
    const T& latest() const { return *current.load(); }

    // Message thread: frees replaced snapshots that the audio thread no longer pins.
    std::size_t collect()
    {
        const T* pinned = inUse.load();
        std::size_t freed = 0;
        for (auto it = retired.begin(); it != retired.end();)
        {
            if (*it != pinned)
            {
                delete *it;
                it = retired.erase(it);
                ++freed;
            }
            else
                ++it;
        }
        return freed;
    }

    std::size_t retiredCount() const { return retired.size(); }

    // Audio thread: the snapshot to use for this block; valid until the next acquire().
    const T& acquire()
    {
        const T* p = current.load();
        for (;;)
        {
            inUse.store(p);
            const T* again = current.load();
            if (again == p)
                return *p;
            p = again;
        }
    }

    // Audio thread: the block is over; until the next acquire() nothing is pinned, so an idle audio
    // thread never keeps a replaced snapshot (and what only it names) alive.
    void release() noexcept { inUse.store(nullptr); }

private:
    std::atomic<T*> current;
    std::atomic<const T*> inUse{nullptr};
    std::vector<T*> retired; // message thread only
};
