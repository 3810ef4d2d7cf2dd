#include "modulation/PinSums.h"
#include "processor/handoff/QMSnapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
// A pin with the same atomics and hand-off as the real one, without the GUI.
struct StressPin
{
    static constexpr int numVoices = 16;

    float getValue() const noexcept { return value.load(std::memory_order_relaxed); }
    void setValue(float x) noexcept { value.store(x, std::memory_order_relaxed); }
    float getPreviousValue() const noexcept { return previous.load(std::memory_order_relaxed); }
    void storePreviousValue(float x) noexcept { previous.store(x, std::memory_order_relaxed); }
    bool isMono() const noexcept { return mono.load(std::memory_order_relaxed); }
    float getValueForVoice(int v) const noexcept
    {
        return isMono() ? getValue() : voices[(size_t)v].load(std::memory_order_relaxed);
    }
    void setVoiceValue(float x, int v) noexcept { voices[(size_t)v].store(x, std::memory_order_relaxed); }
    float getVoicePreviousValue(int v) const noexcept
    {
        return voicePrevious[(size_t)v].load(std::memory_order_relaxed);
    }
    void storeVoicePreviousValue(int v, float x) noexcept
    {
        voicePrevious[(size_t)v].store(x, std::memory_order_relaxed);
    }
    void markChanged() noexcept { changed.store(true, std::memory_order_relaxed); }

    std::atomic<float> value{0.0f}, previous{0.0f};
    std::array<std::atomic<float>, numVoices> voices{}, voicePrevious{};
    std::atomic<bool> mono{false}, changed{false};
    QMSnapshot<std::vector<StressPin*>> sources;
};
} // namespace

// The message thread wires and unwires cables and republishes while the audio thread sums: every sum
// must be the sum over one whole published list, never a half-changed or freed one.
TEST(PinSumsStress, SourceEditsAgainstTheSums)
{
    constexpr int numSources = 8;
    std::array<StressPin, numSources> outputs;
    for (auto& o : outputs)
    {
        o.setValue(1.0f);
        for (int v = 0; v < StressPin::numVoices; ++v)
            o.setVoiceValue(1.0f, v);
    }
    StressPin target;

    std::atomic<bool> stop{false};
    std::atomic<long> rounds{0};
    std::atomic<int> wrongSums{0};

    std::thread audio(
        [&]
        {
            int voice = 0;
            while (!stop.load())
            {
                const auto& list = target.sources.acquire();
                const bool muted = rounds.load(std::memory_order_relaxed) % 97 == 0;
                PinSums::updateMono(target, list, muted);
                PinSums::updateVoice(target, list, muted, voice);
                // Every source carries 1 at mono and per voice (its mono flag only picks which).
                const float expected = muted ? 0.0f : (float)list.size();
                if (target.getValue() != expected || target.getValueForVoice(voice) != expected)
                    ++wrongSums;
                voice = (voice + 1) % StressPin::numVoices;
                ++rounds;
            }
        });

    std::mt19937 draws(17);
    int edits = 0;
    while (edits < 20000 || rounds.load() < 20000)
    {
        auto list = target.sources.latest();
        auto* source = &outputs[draws() % numSources];
        if (list.size() < 12 && (list.empty() || draws() % 2 == 0))
            list.push_back(source);
        else if (auto it = std::find(list.begin(), list.end(), source); it != list.end())
            list.erase(it);
        target.sources.publish(std::move(list));
        // An output switched between mono and per-voice operation on the message thread.
        source->mono.store(!source->mono.load());
        target.changed.exchange(false);
        if (++edits % 64 == 0)
        {
            target.sources.collect();
            std::this_thread::yield();
        }
    }
    stop = true;
    audio.join();

    EXPECT_EQ(wrongSums.load(), 0);
    target.sources.collect();
    EXPECT_LE(target.sources.retiredCount(), 1u);
}
