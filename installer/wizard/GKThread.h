#pragma once

#include <functional>

// Starts a worker thread that is never joined: it ends by returning, or with the process.
class GKThread
{
public:
    // False when the system could not start a thread.
    static bool start(std::function<void()> work);
};
