#pragma once

// One stereo sample: the unit every core's processStereo takes and returns.
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;

    friend bool operator==(const StereoFrame&, const StereoFrame&) = default;
};

// Both channels of n frames times one gain, in place.
inline void scaleFramesInPlace(float* left, float* right, int n, float gain)
{
    for (int i = 0; i < n; ++i)
    {
        left[i] *= gain;
        right[i] *= gain;
    }
}

// Runs process over n frames held as two channel arrays, in place, frame by frame.
template <class Process> void processFramesInPlace(float* left, float* right, int n, Process&& process)
{
    for (int i = 0; i < n; ++i)
    {
        const StereoFrame y = process(StereoFrame{left[i], right[i]});
        left[i] = y.left;
        right[i] = y.right;
    }
}
