/*
 * Converts between normalised positions and the values or units that parameters work in, with one
 * small pure function per curve. Where a curve has a partner, the partner solves the same formula
 * for the position, so their constants have to be changed together. Some partners take the
 * displayed unit, such as milliseconds or percent, while the forward map answers seconds or a
 * plain factor.
 */
#include "QMValueMaps.h"

#include "QMParameter.h"

#include <algorithm>
#include <cmath>

namespace
{
float cube(float x)
{
    return x * x * x;
}

// Zero answers 0, which lets the signed inverses below return exactly 0.5 for it.
float sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

/** Below the centre the speed falls to half, above it rises to double. */
float speedFromBipolar(float s)
{
    // Both branches give 1 at s = 0, so the speed does not jump at the centre.
    return s < 0.0f ? 1.0f + s / 2.0f : 1.0f + s;
}
} // namespace

float mapPassThrough(float x)
{
    return x;
}

// Halves round away from zero, so 0.5 becomes 1.
float mapRound(float x)
{
    return std::round(x);
}

float mapPercent(float x)
{
    return 100.0f * x;
}

float unmapPercent(float v)
{
    return v / 100.0f;
}

float mapBipolar(float x)
{
    return 2.0f * x - 1.0f;
}

float unmapBipolar(float v)
{
    return (v + 1.0f) / 2.0f;
}

float unmapBipolarPercent(float v)
{
    return (v / 100.0f + 1.0f) / 2.0f;
}

// Full scale is 200 percent, so 100 percent sits at 0.5.
float unmapWidthPercent(float v)
{
    return v / 200.0f;
}

float mapTimes4(float x)
{
    return 4.0f * x;
}

float unmapTimes4(float v)
{
    return v / 4.0f;
}

float mapResonance(float x)
{
    return 1.0f + 10.0f * x;
}

// The floor keeps the result above zero. The argument order matters: with the constant first, an
// input that is not a number also answers 0.01.
float mapFractionFloor(float x)
{
    return std::max(0.01f, x);
}

float mapLinearDb80(float x)
{
    return 80.0f * x - 80.0f;
}

float unmapLinearDb80(float v)
{
    return (v + 80.0f) / 80.0f;
}

float mapLinearDb24(float x)
{
    return 24.0f * x - 24.0f;
}

float unmapLinearDb24(float v)
{
    return (v + 24.0f) / 24.0f;
}

float mapLinearDb90(float x)
{
    return 90.0f * x - 90.0f;
}

float unmapLinearDb90(float v)
{
    return (v + 90.0f) / 90.0f;
}

float mapCurve(float x)
{
    return 12.0f * (x - 0.5f);
}

float unmapCurve(float v)
{
    return v / 12.0f + 0.5f;
}

// The mirror of mapCurve: 0.8 here and 0.2 there both give -3.6.
float mapCurveInverted(float x)
{
    return -12.0f * (x - 0.5f);
}

float unmapCurveInverted(float v)
{
    return 0.5f - v / 12.0f;
}

//==================================================================================================
float mapCubeHalfSecond(float x)
{
    return 0.5f * cube(x);
}

// Half a second is 500 ms, hence the divisor: 62.5 ms gives cbrt(0.125) = 0.5.
float unmapCubeHalfSecondMs(float v)
{
    return std::cbrt(v / 500.0f);
}

float mapCube20(float x)
{
    return 20.0f * cube(x);
}

float unmapCube20(float v)
{
    return std::cbrt(v / 20.0f);
}

// Positions below about 0.046 all read 2 ms, because the cube alone would fall to zero.
float mapEnvelopeTime(float x)
{
    return std::max(20.0f * cube(x), 0.002f);
}

float mapCube72(float x)
{
    return 72.0f * cube(x);
}

float unmapCube72(float v)
{
    return std::cbrt(v / 72.0f);
}

float mapRatio(float x)
{
    return 1.0f + 99.0f * (x * x * x * x);
}

// Ratios below 1 have no real fourth root here and answer not-a-number.
float unmapRatio(float v)
{
    return std::pow((v - 1.0f) / 99.0f, 0.25f);
}

float mapSquareTime2s(float x)
{
    return 0.001f + 1.999f * (x * x);
}

// The offset of 1 is the 1 ms minimum: 500.75 ms gives sqrt(499.75 / 1999) = 0.5, and anything
// shorter than 1 ms answers not-a-number.
float unmapSquareTime2sMs(float v)
{
    return std::sqrt((v - 1.0f) / 1999.0f);
}

float mapSquareTime500ms(float x)
{
    return 0.001f + 0.499f * (x * x);
}

float unmapSquareTime500msMs(float v)
{
    return std::sqrt((v - 1.0f) / 499.0f);
}

float mapSquareHalfSecond(float x)
{
    return 0.5f * (x * x);
}

float unmapSquareHalfSecondMs(float v)
{
    return std::sqrt(0.002f * v);
}

float mapSquareTenthSecond(float x)
{
    return 0.1f * (x * x);
}

// The same as sqrt(v / 100), since the full scale is 100 ms: 25 ms gives 0.5.
float unmapSquareTenthSecondMs(float v)
{
    return 0.1f * std::sqrt(v);
}

float mapSquare(float x)
{
    return x * x;
}

// The cube flattens the middle: 0.25 gives a speed of 0.9375, where mapBipolarSpeed gives 0.75.
float mapBipolarCubeSpeed(float x)
{
    return speedFromBipolar(cube(2.0f * x - 1.0f));
}

float mapBipolarSpeed(float x)
{
    return speedFromBipolar(2.0f * x - 1.0f);
}

//==================================================================================================
float mapCutoff(float x)
{
    return 20.0f + 19980.0f * cube(x);
}

float unmapCutoff(float v)
{
    return std::cbrt((v - 20.0f) / 19980.0f);
}

// Two sweeps share one range and both start at 20 Hz: the lower half climbs towards 20000 Hz, the
// upper half to 2000 Hz. So 0.25 gives 2517.5 Hz and 0.75 gives 267.5 Hz. The frequency drops back
// to 20 Hz at the centre and does not tell which half it came from.
float mapBipolarCutoff(float x)
{
    if (std::abs(x - 0.5f) < 0.001f)
        return 20.0f;
    if (x < 0.5f)
        return 20.0f + 19980.0f * cube(2.0f * x);
    return 20.0f + 1980.0f * cube(2.0f * (x - 0.5f));
}

//==================================================================================================
float mapOutputGain(float x)
{
    // Unity gain sits at 0.7, and full scale gives about 2.92, or +9.3 dB.
    return cube(x / 0.7f);
}

float unmapOutputGain(float v)
{
    return 0.7f * std::cbrt(v);
}

float mapMakeupGain(float x)
{
    // Unity gain sits at 0.5, and the exponent sets the top: 2 to that power is about 2.82, or +9
    // dB.
    return std::pow(2.0f * x, 1.4948677f);
}

float unmapMakeupGain(float v)
{
    // The exponent is the reciprocal of the one in mapMakeupGain, so the two must change together.
    return 0.5f * std::pow(v, 0.6689555f);
}

float mapHysteresisDb(float x)
{
    return (1.0f - cube(1.0f - x)) * 80.0f - 80.0f;
}

float unmapHysteresisDb(float v)
{
    return 1.0f - std::cbrt(1.0f - (v + 80.0f) / 80.0f);
}

// The loss grows with x: 0.125 gives log10(0.5) * 20, about -6 dB, and 1 gives minus infinity.
float mapReductionDb(float x)
{
    return 20.0f * std::log10(1.0f - std::cbrt(x));
}

float unmapReductionDb(float v)
{
    return cube(1.0f - std::pow(10.0f, v / 20.0f));
}

// Linear from silence to unity in the lower half, then a square rise to a gain of 8. Both parts
// meet at 1, and 0.75 gives 2.75.
float mapEqGain(float x)
{
    if (x <= 0.5f)
        return 2.0f * x;
    const float s = 2.0f * x - 1.0f;
    return 1.0f + 7.0f * (s * s);
}

float unmapEqGain(float v)
{
    // Gains below 1 belong to the linear half, and sending them there also keeps the root's
    // argument from going negative.
    if (v < 1.0f)
        return v / 2.0f;
    return (1.0f + std::sqrt((v - 1.0f) / 7.0f)) / 2.0f;
}

//==================================================================================================
float mapBipolarCube(float x)
{
    return cube(2.0f * x - 1.0f);
}

float unmapBipolarCube(float v)
{
    return (sign(v) * std::cbrt(std::abs(v)) + 1.0f) / 2.0f;
}

float mapBipolarSignedSquare(float x)
{
    const float s = 2.0f * x - 1.0f;
    return s * std::abs(s);
}

float unmapBipolarSignedSquare(float v)
{
    // The root is taken of the magnitude and the sign put back, so -0.25 gives -0.5 and then 0.25.
    return (sign(v) * std::sqrt(std::abs(v)) + 1.0f) / 2.0f;
}

// Falls as x rises, from 0 dB at 0 to -80 dB at 1, with -10 dB at 0.5.
float mapCubeDb80(float x)
{
    return (1.0f - cube(x)) * 80.0f - 80.0f;
}

float unmapCubeDb80(float v)
{
    return std::cbrt(1.0f - (v + 80.0f) / 80.0f);
}

float unmapCube(float v)
{
    return std::cbrt(v);
}

float unmapSquare(float v)
{
    return std::sqrt(v);
}

juce::String bipolarSignedSquareText(float x)
{
    return QMParameter::formatFixed(mapBipolarSignedSquare(x), 1) + "x";
}
