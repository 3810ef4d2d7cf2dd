#pragma once

#include "gam/Comb.h"

// Two comb sections in series, each an all-pass with the construction
// coefficients (feed-forward -0.71, feedback 0.71), around fixed delays of
// 0.10174603 s and 0.0929025 s. The owner writes the feedback of both and
// zeroes the lines directly.
class DiffuserCombPair
{
public:
    using Section = gam::Comb<float, gam::ipl::Linear>;

    DiffuserCombPair();

    // The 0.0929025 s section first, then the 0.10174603 s one.
    float process(float x);
    // The largest gain of the pair over frequency: each section's |ffd + z^-D| / |1 - fbk z^-D| peaks
    // where z^-D is 1 or -1. Feedbacks of magnitude 1 and more have none (infinity).
    float peakGain() const;
    // The pair's gain in power on white noise: each section passes ffd^2 at once and
    // (1 + ffd fbk)^2 / (1 - fbk^2) in its echoes. Feedbacks of magnitude 1 and more have none (infinity).
    float powerGain() const;

    Section first;
    Section second;
};
