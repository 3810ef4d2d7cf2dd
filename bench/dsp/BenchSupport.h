#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// What the per-frame core benchmarks share: the rate their domains run at, the block they time, a block
// of tones to feed the cores, and the loop that times one call per sample.
namespace benchSupport
{

inline constexpr int blockSize = 512;
inline constexpr double rate = 48000.0;

// A block of a few tones, so the cores see signal rather than silence.
inline const std::vector<float>& toneBlock()
{
    static const std::vector<float> block = []
    {
        std::vector<float> v(blockSize);
        for (int i = 0; i < blockSize; ++i)
            v[size_t(i)] = 0.3f * std::sin(0.031f * float(i)) + 0.2f * std::sin(0.173f * float(i));
        return v;
    }();
    return block;
}

// Runs `frame` over the block for as long as the benchmark asks, one item per sample.
template <class Frame> void runFrames(benchmark::State& state, const std::vector<float>& in, Frame&& frame)
{
    for (auto _ : state)
        for (float x : in)
            benchmark::DoNotOptimize(frame(x));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(in.size()));
}

template <class Frame> void runFrames(benchmark::State& state, Frame&& frame)
{
    runFrames(state, toneBlock(), frame);
}

} // namespace benchSupport
