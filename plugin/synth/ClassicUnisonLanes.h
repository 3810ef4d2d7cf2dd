#pragma once

#include "dsp/utilities/StereoFrame.h"

#include <array>
#include <cstdint>

class ZeziOscillatorBank;

// The Classic kinds of a unison section's copies as structure of arrays: one lane per copy, every copy
// advanced by the same vector instructions per sample. The arithmetic is the scalar kind's, operation for
// operation (no fused multiply-add), so the output is bit for bit the same. While the lanes are live they
// hold the running state (phases, integrators, crossfade positions); store() hands it back to the kinds.
// Lives inside the section, so it is allocated, aligned, with the voice. Audio thread only.
class ClassicUnisonLanes
{
public:
    static constexpr int maxCopies = 8;
    using Lanes = std::array<float, maxCopies>;

    // The vector forms, narrowest first.
    enum class Form
    {
        none,
        sse4,
        avx2,
        avx512
    };
    // True when this CPU runs a vector form (SSE4, AVX2 or AVX-512, picked at run time).
    static bool available() noexcept;
    // The form in use: the widest this CPU runs, or a narrower one set by limitTo (tests compare them).
    static Form form() noexcept;
    // Uses at most `widest` from now on; not while any section renders. Returns the form now in use.
    static Form limitTo(Form widest) noexcept;

    // Takes the running state and the controls of the first `copies` banks' Classic kinds.
    void load(ZeziOscillatorBank* banks, int copies) noexcept;
    // Takes what a pitch or control update changed: increments, harmonic sums, crossfade targets.
    void loadControls(ZeziOscillatorBank* banks, int copies) noexcept;
    // Hands the running state back to the kinds, and the last pan positions and gains to the banks.
    void store(ZeziOscillatorBank* banks, int copies) noexcept;

    // One sample of every copy, panned from p in steps of `step`, summed in copy order.
    StereoFrame render(ZeziOscillatorBank* banks, float p, float step) noexcept;

    struct alignas(32) State
    {
        Lanes sinePhase{}, sineIncrement{};
        std::array<std::uint32_t, maxCopies> trianglePhase{}, triangleIncrement{};
        Lanes triangleScale{};
        Lanes sawPhase{}, sawIncrement{}, sawAmplitude{}, sawKernel{}, sawPeak{}, sawIntegrator{};
        Lanes squarePhase{}, squareIncrement{}, squareEvenBound{}, squareNormaliser{}, squarePeak{},
            squareIntegrator{};
        // Crossfade positions: main sine to triangle, SUB saw to square, main to SUB.
        Lanes shapeCurrent{}, shapeTarget{}, shapeCoefficient{};
        Lanes subShapeCurrent{}, subShapeTarget{}, subShapeCoefficient{};
        Lanes blendCurrent{}, blendTarget{}, blendCoefficient{};
        Lanes panC1{}, panC2{}, panC3{}, copyIndex{};
        // The copies' last pan positions and gains.
        Lanes pan{}, leftGain{}, rightGain{};
    };

    State state;
    int copies = 0;
    // The pan position and step the banks last saw.
    float bankPan = 0.0f;
    float bankStep = 0.0f;
    bool bankPanValid = false;
};
