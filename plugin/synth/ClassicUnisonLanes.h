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

    // Band-limited saws (QMGamSaw) or squares (QMGamSquare) as structure of arrays, for kinds that run many
    // of them. kernel: a saw's kernelFactor or a square's evenBound; scale: a saw's amplitude or a square's
    // normaliser.
    struct alignas(64) BuzzLanes
    {
        static constexpr int size = 16;
        using Row = std::array<float, size>;
        Row phase{}, increment{}, kernel{}, scale{}, peak{}, integrator{};
    };
    // Ticks every lane `frames` times, as the saw's or the square's tick() does, writing frame f's values
    // from values[f * BuzzLanes::size]; a lane whose hold[f * holdStride + k] is not 0 stands still in frame
    // f (its value there means nothing). holdStride 0: one row for every frame. Only when available().
    static void tickBuzz(BuzzLanes& lanes, bool square, const std::int32_t* hold, int holdStride,
                         float* values, int frames) noexcept;

    // Takes the running state and the controls of the first `copies` banks' Classic kinds.
    void load(ZeziOscillatorBank* banks, int copies) noexcept;
    // Takes what a pitch or control update changed: increments, harmonic sums, crossfade targets. A SUB
    // generator that skips while unheard resumes first where its settings change.
    void loadControls(ZeziOscillatorBank* banks, int copies) noexcept;
    // Resumes every skipping SUB generator and ends every correction (QMBuzzBase::resume), so its state is
    // its own again.
    void resumeAll() noexcept;
    // Hands the running state back to the kinds, and the last pan positions and gains to the banks.
    void store(ZeziOscillatorBank* banks, int copies) noexcept;

    // Frames of every copy, panned from p[f] in steps of step[f], summed in copy order into left[f] and
    // right[f].
    void render(ZeziOscillatorBank* banks, const float* p, const float* step, int frames, float* left,
                float* right) noexcept;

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
        // Skipping while unheard, as the kinds do it (QMOscClassic::skipUnheard, QMBuzzBase::skipSample):
        // all ones where a copy's group may skip, else 0; and each SUB generator's skip.
        std::array<std::int32_t, maxCopies> mainMaySkip{}, sawMaySkip{}, squareMaySkip{};
        std::array<std::int32_t, maxCopies> sawSkipped{}, squareSkipped{};
        Lanes sawStartPhase{}, sawStartIntegrator{}, sawReplayPhase{};
        Lanes squareStartPhase{}, squareStartIntegrator{}, squareReplayPhase{};
        // What the crossfades decided (all ones where a group is unheard), kept while they are settled.
        std::array<std::int32_t, maxCopies> mainOff{}, sawOff{}, squareOff{};
        // Each SUB generator's correction after a long skip (QMBuzzBase::Correction): whether it runs, the
        // replay ticks it has left, its phase and integrator, the generator's integrator when it resumed,
        // and the clock then.
        std::array<std::int32_t, maxCopies> sawCorrecting{}, squareCorrecting{};
        std::array<std::int32_t, maxCopies> sawCorrectionLeft{}, squareCorrectionLeft{};
        std::array<std::int32_t, maxCopies> sawCorrectionLength{}, squareCorrectionLength{};
        Lanes sawCorrectionPhase{}, sawCorrectionIntegrator{}, sawResumedIntegrator{};
        Lanes squareCorrectionPhase{}, squareCorrectionIntegrator{}, squareResumedIntegrator{};
        std::array<std::uint32_t, maxCopies> sawResumedAt{}, squareResumedAt{};
        // The arrays above are loaded whole by vector instructions: the scalars come after them.
        int replaySamples = 2048;
        int correctionFrames = 1440;
        // Frames rendered, for the corrections' decay; and whether any correction runs.
        std::uint32_t clock = 0;
        bool correcting = false;
        bool skipUnheard = false;
        // Set once a frame left every crossfade where it was: their steps stand still until the controls
        // change, and so does what they decide.
        bool fadesSettled = false;
        // The pan position and step the gains were last computed for.
        float lastPan = 0.0f;
        float lastStep = 0.0f;
        bool panValid = false;
    };

    State state;
    int copies = 0;

private:
    // Writes the controls without looking at what they replace.
    void takeControls(ZeziOscillatorBank* banks, int copies) noexcept;
};
