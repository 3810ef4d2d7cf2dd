/*
 * Choosing a type stores the index and its function pointer together, so a caller can run the
 * curve per sample without branching on the type. The curves keep no state between calls.
 */
#include "dsp/shapers/QMWaveshaperCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
float clampUnit(float v)
{
    return std::clamp(v, -1.0f, 1.0f);
}

// The position in this table is the curve's index, so reordering it changes what a stored index
// selects. Entry 0 has to match the header's default curveFunction.
constexpr QMWaveshaperCurve::Function curves[QMWaveshaperCurve::numCurves] = {
    &QMWaveshaperCurve::shapeHardClip,       &QMWaveshaperCurve::shapeParabolic,
    &QMWaveshaperCurve::shapeSine,           &QMWaveshaperCurve::shapeTanhSine,
    &QMWaveshaperCurve::shapeFold,           &QMWaveshaperCurve::shapeExponential,
    &QMWaveshaperCurve::shapeAsymmetric,     &QMWaveshaperCurve::shapeErf,
    &QMWaveshaperCurve::shapeTube,           &QMWaveshaperCurve::shapeCubic,
    &QMWaveshaperCurve::shapeSineNormalised,
};
} // namespace

void QMWaveshaperCurve::setType(int index)
{
    if (index < 0 || index >= numCurves)
        index = 0;
    curveIndex = index;
    curveFunction = curves[index];
}

float QMWaveshaperCurve::shapeHardClip(float x)
{
    return clampUnit(x);
}

float QMWaveshaperCurve::shapeParabolic(float x)
{
    // The parabola peaks at 1 when |x| = 2 and would fall again beyond that, so the clamp holds it
    // at the peak.
    x = std::clamp(x, -2.0f, 2.0f);
    return x * (1.0f - std::fabs(x) * 0.25f);
}

float QMWaveshaperCurve::shapeSine(float x)
{
    return std::sin(x);
}

float QMWaveshaperCurve::shapeTanhSine(float x)
{
    return std::tanh(std::sin(x));
}

float QMWaveshaperCurve::shapeFold(float x)
{
    if (x >= -1.0f && x <= 1.0f)
        return x;
    // A triangle wave of period 4 that reflects at the rails: 1.5 folds to 0.5, and -1.5 to -0.5.
    return std::fabs(std::fabs(std::fmod(x - 1.0f, 4.0f)) - 2.0f) - 1.0f;
}

float QMWaveshaperCurve::shapeExponential(float x)
{
    float y = 0.0f;
    if (x > 0.0f)
        y = 1.0f - std::exp(-std::fabs(x));
    else if (x < 0.0f)
        y = -(1.0f - std::exp(-std::fabs(x)));
    return clampUnit(y);
}

float QMWaveshaperCurve::shapeAsymmetric(float x)
{
    // The curve's own value at x = 0, where u = 0.2; subtracting it makes silence map to 0.
    const float offset = 0.2f / (1.0f - std::exp(-1.6f));
    if (x == -0.2f)
        return 0.125f - offset; // the limit where u / (1 - e^(-8u)) is 0 / 0
    const float u = x + 0.2f;
    return clampUnit(u / (1.0f - std::exp(-8.0f * u)) - offset);
}

float QMWaveshaperCurve::shapeErf(float x)
{
    // isnormal is also false for NaN and infinities, so they return 0 like zero and subnormals.
    if (!std::isnormal(x))
        return 0.0f;
    return clampUnit(std::erf(x));
}

float QMWaveshaperCurve::shapeTube(float x)
{
    const float y = 0.686306f * x;
    const float r = (std::exp(y) - std::exp(-y * (1.0f + std::exp(-0.75f * std::sqrt(std::fabs(y)))))) /
                    (std::exp(y) + std::exp(-y));
    // Past about |x| = 129 the exponentials overflow to inf / inf; the curve
    // has long settled at its rail there.
    if (std::isnan(r) && !std::isnan(x))
        return x > 0.0f ? 1.0f : -1.0f;
    return clampUnit(r);
}

float QMWaveshaperCurve::shapeCubic(float x)
{
    // The cubic is flat at 1, so clamping there leaves no corner; the output tops out at 2/3.
    const float a = clampUnit(x);
    return a - a * a * a / 3.0f;
}

float QMWaveshaperCurve::shapeSineNormalised(float x)
{
    constexpr float w = 0.62857145f; // pi / 5 with pi as 22 / 7
    // Dividing by sin(w) maps 1 to 1. Larger inputs are not clamped and peak near 1.7 around x =
    // 2.5.
    return std::sin(w * x) / std::sin(w);
}
