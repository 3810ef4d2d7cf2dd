#pragma once

#include <mutex>

// The lock a worker page shares with its worker: the worker blocks, the user interface only tries.
class GKMutex
{
public:
    void lock() { mutex.lock(); }
    bool tryLock() { return mutex.try_lock(); }
    void unlock() { mutex.unlock(); }

private:
    std::mutex mutex;
};
