#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The ladder's output weights A to E of the taps (input, stages 1 to 4), by output mode.
struct LadderWeights
{
    double a, b, c, d, e;
};
inline constexpr std::array<LadderWeights, 6> ladderWeights{{
    {0.0, 0.0, 0.0, 0.0, 1.0},   // LP24
    {0.0, 0.0, 1.0, 0.0, 0.0},   // LP12
    {0.0, 0.0, 4.0, -8.0, 4.0},  // BP24
    {0.0, 2.0, -2.0, 0.0, 0.0},  // BP12
    {1.0, -4.0, 6.0, -4.0, 1.0}, // HP24
    {1.0, -2.0, 1.0, 0.0, 0.0},  // HP12
}};

// How far the ladder's input u saturates past the output's knee, by output mode. The band-passes take all of
// u at the cutoff, the 12 dB modes 1/2 of it and the 24 dB modes 1/4. Their u runs further, until the 12 dB
// high-pass rings at the knee, the 12 dB low-pass at 3/4 of it and the 24 dB modes at half: on their pass
// band they pass u whole, and a resonance ringing over a loud bass, or over the high-passes' input lifted by
// the compensation (1 + k), adds up to it.
inline constexpr std::array<float, 6> ladderInputReach{2.0f, 1.5f, 1.0f, 1.0f, 2.0f, 2.0f};
// The high-passes pass u whole on their pass band, where the compensation (1 + k) lifts the input and u runs
// to twice the knee: their output bends at the knee, as the resonance of the other types does, towards
// +8 dBFS. Other modes never reach it (a knee no value passes).
inline constexpr float ladderGuardKnee = 2.0f;
inline constexpr float ladderGuardSpan = 0.5f;
inline constexpr float ladderUnguarded = 3.0e38f;
inline constexpr std::array<bool, 6> ladderGuardsOutput{false, false, false, false, true, true};

// What a tick of the ladder reads besides its input and state (QMVantrelMoogFilter::tick, drive off).
struct LadderCoefficients
{
    std::array<float, 4> alpha;
    std::array<float, 4> beta;
    double k, alpha0;
    // double(auxControl) * k + 1.
    double inputGain;
    // The row of ladderWeights.
    int weights;
    // Where u saturates (filtermath::softCeiling), and where a mixed output bends.
    float knee, span, guardKnee;
};

// From `frame` on, a lane runs with these coefficients, after zeroing its state where `clear` is set.
struct LadderEvent
{
    int frame;
    bool clear;
    LadderCoefficients coefficients;
};

// The ladders of up to 16 voices side by side, one lane each, on linked channels with the drive off: the
// tick of QMVantrelMoogFilter operation for operation (float stages, the feedback sum and the input in
// double, no fused multiply-add, the saturations in single precision), so each lane's outputs are that
// filter's bit for bit. Lanes run over their own number of frames and change coefficients at their own
// frames. Inputs and outputs are interleaved: frame f of lane i at [f * maxLanes + i]. Built on the message
// thread; run on the audio thread.
class LadderVoiceLanes
{
public:
    static constexpr int maxLanes = 16;
    static constexpr int maxFrames = 4096;

    struct Lane
    {
        // Ascending frames, the first at frame 0.
        const LadderEvent* events = nullptr;
        int eventCount = 0;
        int frames = 0;
        // The state of stages 1 to 4 before frame 0; after a run, after the last frame.
        std::array<float, 4> state{};
    };

    LadderVoiceLanes();

    // True when this CPU runs a vector form (the one the unison lanes use).
    static bool available() noexcept;

    float* input(int lane) noexcept { return inputs.data() + lane; }
    const float* input(int lane) const noexcept { return inputs.data() + lane; }
    const float* output(int lane) const noexcept { return outputs.data() + lane; }

    // Runs the lanes whose bits are set in `mask`; the outputs of the others stay as they are.
    void run(std::uint32_t mask) noexcept;

    std::array<Lane, maxLanes> lanes{};
    // Frames run in lanes so far, summed over the lanes.
    std::uint64_t framesRun = 0;

    // Where the vector forms keep the lanes between runs of frames.
    struct alignas(64) State
    {
        std::array<float, maxLanes> z1{}, z2{}, z3{}, z4{};
        std::array<float, maxLanes> alpha1{}, alpha2{}, alpha3{}, alpha4{};
        std::array<float, maxLanes> beta1{}, beta2{}, beta3{}, beta4{};
        std::array<float, maxLanes> knee{}, span{}, guardKnee{};
        std::array<double, maxLanes> k{}, alpha0{}, inputGain{};
        std::array<double, maxLanes> a{}, b{}, c{}, d{}, e{};
        // All ones where the lane's output is its second or its fourth stage alone, and where it is
        // written.
        std::array<std::int32_t, maxLanes> second{}, fourth{}, written{};
    };

private:
    void take(int lane, const LadderCoefficients& c) noexcept;

    std::vector<float> inputs, outputs;
    State state;
};
