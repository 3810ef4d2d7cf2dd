#pragma once

#include <array>

// Two chains of six first-order all-pass stages whose outputs are 90 degrees
// apart over the audio band: stages 0..5 form chain A (in phase), 6..11 chain
// B (quadrature). Frequencies are fractions of the sample rate.
struct QMHilbertNetwork
{
    struct Stage
    {
        float state = 0.0f;
        float coefficient = 0.0f;
        float frequency = 0.0f;
    };

    std::array<Stage, 12> stages;
};
