#pragma once

// std::exp of each of n floats, in place, with the library's results bit for bit. Where the CPU has SSE2
// (or AVX2 and FMA, picked when the program loads), four values share an exponential of their own in double
// precision, far closer to the true value than a float's rounding step; a value whose result lies near a
// float rounding boundary, or outside the range where the result is a normal float, takes the library's
// exponential, which then decides the rounding.
void expSpan(float* values, int n) noexcept;

// The forms expSpan picks from, for tests: 0 std::exp one by one, 1 SSE2, 2 AVX2 with FMA.
bool expSpanHasForm(int form) noexcept;
void expSpanForm(int form, float* values, int n) noexcept;
