#pragma once

#include <cstdint>

class GKData;

// The "gk77" block format: LZ77 tokens with 4-bit lengths and 12-bit distances, eight tokens to a
// flag byte. The decoder trusts nothing in the block.
class GKLZCodec
{
public:
    using ProgressCallback = void (*)(float fraction, void* userData);

    static constexpr int kMinMatch = 3;
    static constexpr int kMaxMatch = 17;
    static constexpr int kMaxDistance = 4095;

    virtual ~GKLZCodec() = default;

    // Writes a block for the input into the output; searchFactor narrows the search window for
    // inputs of high byte entropy (0 searches the whole window).
    virtual bool encode(const GKData* input, GKData* output, ProgressCallback progress, void* userData,
                        float searchFactor) const;

    // Expands a block; true when it is valid, the output then holding exactly the stored size.
    virtual bool decode(const GKData* input, GKData* output) const;

    // The most bytes a block with this many bytes behind its 8-byte header can produce.
    static uint64_t maxExpandedSize(uint64_t groupBytes);
};
