#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace zezi::hostcalls
{
struct NoteEvent
{
    int offset;
    int pitch;
    bool on;
};

/** What one block plays. */
struct Block
{
    std::vector<NoteEvent> notes;
};

/** The host's audio thread: calls the block callback at about the pace of real time, with a note started
    every 40 blocks and ended 20 blocks later. */
class AudioThread
{
public:
    AudioThread(int blockSize, double sampleRate);
    ~AudioThread();

    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void start(std::function<void(const Block&)> callback);
    void stop();
    // Any thread, the audio thread itself included.
    std::thread::id threadId() const { return id.load(); }

private:
    const int blockSize;
    const double sampleRate;
    std::atomic<bool> running{false};
    std::thread thread;
    std::atomic<std::thread::id> id{};
};
} // namespace zezi::hostcalls
