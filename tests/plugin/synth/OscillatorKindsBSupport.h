#pragma once

#include "synth/QMOscBase.h"

#include "gam/Domain.h"
#include "support/SignalMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Drives an oscillator kind as a unison section does: controls written and a pitch update every 100
// samples, one tick per sample.
namespace kindtest
{

constexpr double rate = 48000.0;
constexpr int updateInterval = 100;

struct Controls
{
    float sub = 1.0f;
    float p1 = 0.5f;
    float p2 = 0.5f;
    float p3 = 0.5f;
};

struct Render
{
    std::vector<float> left, right;
};

inline void applyControls(QMOscBase& kind, float hz, const Controls& c, bool stereo)
{
    kind.baseFrequency = hz;
    kind.subRatio = c.sub;
    kind.param1 = c.p1;
    kind.param2 = c.p2;
    kind.param3 = c.p3;
    if (stereo)
        kind.updatePitchStereo();
    else
        kind.updatePitch();
}

// Note start: state reset, phases to 0, first pitch update.
inline void start(QMOscBase& kind, float hz, const Controls& c, bool stereo)
{
    kind.resetState();
    kind.setPhase(0.0f);
    applyControls(kind, hz, c, stereo);
}

// Runs `settle` samples, then records `length`; mono renders fill both channels.
inline Render render(QMOscBase& kind, float hz, const Controls& c, bool stereo, int length, int settle = 0)
{
    Render r;
    r.left.reserve(static_cast<size_t>(length));
    r.right.reserve(static_cast<size_t>(length));
    for (int n = 0; n < settle + length; ++n)
    {
        if (n > 0 && n % updateInterval == 0)
            applyControls(kind, hz, c, stereo);
        const StereoFrame f = stereo ? kind.tickStereo() : StereoFrame{kind.tick(), 0.0f};
        if (n >= settle)
        {
            r.left.push_back(f.left);
            r.right.push_back(stereo ? f.right : f.left);
        }
    }
    return r;
}

using zezi::measures::peak;
using zezi::measures::rms;

// Finite and never subnormal.
inline bool allNormal(const std::vector<float>& x)
{
    return std::all_of(x.begin(), x.end(),
                       [](float v) { return std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL; });
}

using zezi::measures::measureFundamental;

} // namespace kindtest
