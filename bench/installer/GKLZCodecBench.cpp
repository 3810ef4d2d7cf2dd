// Speed of the block codec on module-like data. Prints figures only.
#include "GKData.h"
#include "GKLZCodec.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace
{
// Code-like bytes: repeated short sequences with noise, roughly what a plug-in module holds.
GKData moduleLikeData(size_t size)
{
    GKData data(size);
    // The fixed seed gives the same bytes in each run and to both benchmarks.
    std::mt19937 random(7);
    uint8_t* bytes = data.getData();
    // The first 64 bytes are random because a copy reaches back 1 to 64 bytes: at i = 64 the
    // source lies between 0 and 63. After that about three bytes in four are copies.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (i >= 64 && random() % 4 != 0) ? bytes[i - 1 - random() % 64] : uint8_t(random());
    return data;
}

void encodeBlock(benchmark::State& state)
{
    const GKData input = moduleLikeData(size_t(state.range(0)));
    for (auto _ : state)
    {
        GKData output;
        benchmark::DoNotOptimize(GKLZCodec().encode(&input, &output, nullptr, nullptr, 0.0f));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void decodeBlock(benchmark::State& state)
{
    const GKData input = moduleLikeData(size_t(state.range(0)));
    GKData block;
    // Encoded once before the loop, so only decoding is timed.
    GKLZCodec().encode(&input, &block, nullptr, nullptr, 0.0f);
    for (auto _ : state)
    {
        GKData output;
        benchmark::DoNotOptimize(GKLZCodec().decode(&block, &output));
    }
    // Counts unpacked bytes, not the size of the block, so the rate compares directly with that of
    // encodeBlock.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
} // namespace

BENCHMARK(encodeBlock)->Arg(1 << 20)->Arg(9 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(decodeBlock)->Arg(1 << 20)->Arg(9 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
