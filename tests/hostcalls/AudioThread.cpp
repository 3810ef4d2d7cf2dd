/*
 * Calls the host's block callback on a thread of its own, sleeping one block's length after each
 * call. start joins an earlier run before it begins a new one, and the destructor stops the loop
 * before the members it reads are gone.
 */
#include "AudioThread.h"

#include <chrono>

namespace zezi::hostcalls
{
AudioThread::AudioThread(int size, double rate) : blockSize(size), sampleRate(rate)
{
}

AudioThread::~AudioThread()
{
    stop();
}

void AudioThread::start(std::function<void(const Block&)> callback)
{
    // Assigning over a std::thread that is still joinable ends the process, so an earlier run is
    // joined first.
    stop();
    running = true;
    thread = std::thread(
        [this, callback = std::move(callback)]
        {
            // Its own id first: the plug-in may ask for it from inside the first block.
            id = std::this_thread::get_id();
            const auto period = std::chrono::microseconds(static_cast<long>(1.0e6 * blockSize / sampleRate));
            Block block;
            block.notes.reserve(2);
            for (long n = 0; running; ++n)
            {
                block.notes.clear();
                // The pitch changes once in 40 blocks, so a note's end finds the pitch of its
                // start: blocks 40 and 60 both give 49. After 71 it returns to 48.
                const int pitch = 48 + static_cast<int>(n / 40 % 24);
                if (n % 40 == 0)
                    block.notes.push_back({0, pitch, true});
                else if (n % 40 == 20)
                    block.notes.push_back({0, pitch, false});
                callback(block);
                std::this_thread::sleep_for(period);
            }
        });
    // Set here as well, so threadId() is right once start returns, even if the new thread has not
    // run yet.
    id = thread.get_id();
}

void AudioThread::stop()
{
    running = false;
    if (thread.joinable())
        thread.join();
}
} // namespace zezi::hostcalls
