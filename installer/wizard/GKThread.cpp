/*
 * Runs the work on a detached thread, so whatever it captures must outlive it.
 */
#include "GKThread.h"

#include <system_error>
#include <thread>

bool GKThread::start(std::function<void()> work)
{
    try
    {
        std::thread(std::move(work)).detach();
        return true;
    }
    catch (const std::system_error&)
    {
        return false;
    }
}
