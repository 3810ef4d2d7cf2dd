#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#endif

// Under callgrind (started with --collect-atstart=no --combine-dumps=yes), each block between
// startCollecting() and stopCollecting() is collected alone and dumped as its own part, named
// "block SIZE START PART"; bench/block-instructions.py reads the parts back as instructions per block.
// Outside callgrind both do nothing.
namespace zezi::bench
{
inline void startCollecting()
{
#ifdef CALLGRIND_TOGGLE_COLLECT
    if (RUNNING_ON_VALGRIND)
        CALLGRIND_TOGGLE_COLLECT;
#endif
}

inline void stopCollecting([[maybe_unused]] int blockSize, [[maybe_unused]] std::int64_t start,
                           [[maybe_unused]] const std::string& part)
{
#ifdef CALLGRIND_DUMP_STATS_AT
    if (!RUNNING_ON_VALGRIND)
        return;
    CALLGRIND_TOGGLE_COLLECT;
    char name[256];
    std::snprintf(name, sizeof(name), "block %d %lld %s", blockSize, static_cast<long long>(start),
                  part.c_str());
    CALLGRIND_DUMP_STATS_AT(name);
#endif
}
// Renders `renders` times with render(error), which returns one render's blocks (each with its `ratio`,
// block time / block duration); each block keeps its least ratio over the renders, since what the
// machine's other work adds to one render seldom falls on the same block in all of them while the
// engine's own spikes repeat, and merge(kept, fresh) combines the rest. Returns the mean CPU seconds
// of a render of blocks of blockSize frames at `rate`; leaves `error` set and the blocks empty on failure.
template <class Block, class Render, class Merge>
double leastOverRenders(int renders, int blockSize, double rate, std::vector<Block>& blocks,
                        std::string& error, Render render, Merge merge)
{
    blocks.clear();
    double total = 0.0;
    for (int r = 0; r < renders; ++r)
    {
        const auto run = render(error);
        if (!error.empty())
        {
            blocks.clear();
            return 0.0;
        }
        if (blocks.empty())
            blocks = run;
        for (size_t k = 0; k < run.size(); ++k)
        {
            blocks[k].ratio = std::min(blocks[k].ratio, run[k].ratio);
            merge(blocks[k], run[k]);
            total += run[k].ratio * blockSize / rate;
        }
    }
    return total / renders;
}
} // namespace zezi::bench
