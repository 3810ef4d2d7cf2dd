#pragma once

#include <cstdint>

// Integer codes of samples for the bitwise operators. The truncations behave as the x86 conversion
// instructions do on every compiler: a value outside the target range (or NaN) gives the most negative
// integer instead of undefined behaviour.
namespace samplecode
{

// trunc(v) as a signed 32-bit integer; out of range: -2^31.
inline std::int32_t truncToInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// trunc(v) as a signed 64-bit integer; out of range: -2^63.
inline std::int64_t truncToInt64(double v)
{
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

// trunc(x 2^31), single precision.
inline std::int32_t signed31(float x)
{
    return truncToInt32(static_cast<double>(x * 2147483648.0f));
}

// trunc((x + 1) 2147483647) in double precision, keeping the low 32 bits.
inline std::uint32_t unsigned32(float x)
{
    return static_cast<std::uint32_t>(truncToInt64((static_cast<double>(x) + 1.0) * 2147483647.0));
}

// trunc((x + 1) 32767), single precision.
inline std::uint32_t code16(float x)
{
    return static_cast<std::uint32_t>(truncToInt32(static_cast<double>((x + 1.0f) * 32767.0f)));
}

// An unsigned 32-bit result back into [-1, 1).
inline float fromUnsigned32(std::uint32_t r)
{
    return static_cast<float>((static_cast<double>(r) * (1.0 / 4294967296.0) - 0.5) * 2.0);
}

} // namespace samplecode
