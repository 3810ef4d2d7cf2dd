#pragma once

// One stereo sample: the unit every core's processStereo takes and returns.
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;

    friend bool operator==(const StereoFrame&, const StereoFrame&) = default;
};
