#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

// The output's gain around All Sound Off: down to silence along a raised cosine, held there until the
// memories behind it are emptied, then up again the same way, so that neither the fade nor the emptying
// steps the output.
class OutputSilenceFade
{
public:
    // From the present gain to silence over `samples`, then held at silence.
    void fadeOut(int samples) noexcept
    {
        length = std::max(1, samples);
        from = gain;
        phase = Phase::out;
        done = 0;
    }
    // From silence back to unity over the fade-out's length.
    void fadeIn() noexcept
    {
        phase = Phase::in;
        done = 0;
    }
    void reset() noexcept
    {
        phase = Phase::idle;
        gain = 1.0f;
    }
    bool isIdle() const noexcept { return phase == Phase::idle; }

    void apply(float* left, float* right, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = next();
            left[i] *= g;
            right[i] *= g;
        }
    }

private:
    enum class Phase
    {
        idle,
        out,
        in
    };

    float next() noexcept
    {
        const float step = juce::MathConstants<float>::pi / static_cast<float>(length);
        switch (phase)
        {
        case Phase::out:
            if (done < length)
                gain = from * (0.5f + 0.5f * std::cos(step * static_cast<float>(++done)));
            else
                gain = 0.0f;
            break;
        case Phase::in:
            if (done < length)
                gain = 0.5f - 0.5f * std::cos(step * static_cast<float>(done++));
            else
            {
                phase = Phase::idle;
                gain = 1.0f;
            }
            break;
        case Phase::idle:
            break;
        }
        return gain;
    }

    int length = 1;
    int done = 0;
    float from = 1.0f;
    float gain = 1.0f;
    Phase phase = Phase::idle;
};
