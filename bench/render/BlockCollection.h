#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
} // namespace zezi::bench
