#pragma once

#include <cstdint>
#include <cstring>

// Big-endian fields of the payload container and the block codec.
namespace gk
{
inline int32_t readInt32BE(const uint8_t* p)
{
    const uint32_t v =
        (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    return int32_t(v);
}

inline void writeInt32BE(uint8_t* p, int32_t value)
{
    const auto v = uint32_t(value);
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline bool hasTag(const uint8_t* p, const char (&tag)[5])
{
    return std::memcmp(p, tag, 4) == 0;
}
} // namespace gk
