#pragma once

// Eleven memoryless transfer curves, chosen by index; the owner calls
// curveFunction on each sample.
class QMWaveshaperCurve
{
public:
    using Function = float (*)(float);
    static constexpr int numCurves = 11;

    QMWaveshaperCurve() = default;
    explicit QMWaveshaperCurve(int index) { setType(index); }

    // Indices outside 0..10 select curve 0.
    void setType(int index);

    static float shapeHardClip(float x);
    static float shapeParabolic(float x);
    static float shapeSine(float x);
    static float shapeTanhSine(float x);
    static float shapeFold(float x);
    static float shapeExponential(float x);
    static float shapeAsymmetric(float x);
    static float shapeErf(float x);
    static float shapeTube(float x);
    static float shapeCubic(float x);
    static float shapeSineNormalised(float x);

    int curveIndex = 0;
    Function curveFunction = &shapeHardClip;
};
