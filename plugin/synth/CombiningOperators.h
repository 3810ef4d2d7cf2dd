#pragma once

// Stateless functions that combine two signals, nominally in [-1, 1], into one. The oscillator mixer and
// several oscillator kinds use them.
namespace combine
{

// A bitwise merge of the signed 31-bit codes of a and b, scaled to [-0.5, 0.5).
float bitSelectMix(float a, float b);
// The complement of a's unsigned code when it is at most b's, else a's code.
float compareInvert(float a, float b);
// The bits of the 16-bit codes of a and b interleaved.
float interleaveBits(float a, float b);
// NOT a's code OR b's code shifted right by one.
float notOrShift(float a, float b);
inline float maxOf(float a, float b)
{
    return a > b ? a : b;
}
inline float minOf(float a, float b)
{
    return a < b ? a : b;
}
inline float positiveOrBothNegative(float a, float b)
{
    return (a > 0.0f ? a : 0.0f) + (a < 0.0f && b < 0.0f ? b : 0.0f);
}
inline float positiveElseNegative(float a, float b)
{
    if (a > 0.0f)
        return a;
    return b < 0.0f ? b : 0.0f;
}
inline float positivePlusNegative(float a, float b)
{
    return (a > 0.0f ? a : 0.0f) + (b < 0.0f ? b : 0.0f);
}
inline float digitalRing(float a, float b)
{
    return 2.0f * a * b;
}
// A diode ring-modulator model; silent while |a + 2b| and |a - 2b| stay at or below 0.667, never beyond +-1.
float diodeRing(float a, float b);
inline float parabolicDifference(float a, float b)
{
    return (a - 1.0f) * (a + 1.0f) * (b - 1.0f) * (b + 1.0f) * (a - b);
}
// -0.5 when both or neither input is positive, else +0.5.
inline float signXor(float a, float b)
{
    return (a > 0.0f) == (b > 0.0f) ? -0.5f : 0.5f;
}

} // namespace combine
