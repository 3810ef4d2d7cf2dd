#pragma once

#include "dsp/utilities/StereoFrame.h"
#include "synth/QMOscBase.h"

#include "gam/Domain.h"

#include <cmath>
#include <vector>

// Drives an oscillator kind the way a unison section does: controls written, a pitch update at once and
// then every 100 samples, one mono or stereo tick per sample.
namespace kindtest
{

constexpr double rate = 44100.0;
constexpr float baseHz = 420.0f;

struct Controls
{
    float sub = 1.0f;
    float p1 = 0.5f, p2 = 0.5f, p3 = 0.5f;
};

struct Rendered
{
    std::vector<float> left, right;
};

inline void applyControls(QMOscBase& osc, const Controls& c, float hz = baseHz)
{
    osc.baseFrequency = hz;
    osc.subRatio = c.sub;
    osc.param1 = c.p1;
    osc.param2 = c.p2;
    osc.param3 = c.p3;
}

inline void updatePitch(QMOscBase& osc, bool stereo)
{
    if (stereo)
        osc.updatePitchStereo();
    else
        osc.updatePitch();
}

// Runs `settle` samples, then records `length` (the left channel doubles as the mono output).
inline Rendered render(QMOscBase& osc, bool stereo, int length, int settle)
{
    Rendered r;
    r.left.reserve(static_cast<size_t>(length));
    r.right.reserve(static_cast<size_t>(length));
    for (int n = 0; n < settle + length; ++n)
    {
        if (n % 100 == 0)
            updatePitch(osc, stereo);
        const StereoFrame f = stereo ? osc.tickStereo() : StereoFrame{osc.tick(), 0.0f};
        if (n >= settle)
        {
            r.left.push_back(f.left);
            r.right.push_back(stereo ? f.right : f.left);
        }
    }
    return r;
}

// A kind attached to its own domain at the test rate, with its controls set and its phase reset.
template <class Kind> struct Rig
{
    explicit Rig(const Controls& c, float hz = baseHz)
    {
        osc.setDomain(domain);
        applyControls(osc, c, hz);
        osc.setPhase(0.0f);
    }
    gam::Domain domain{rate};
    Kind osc;
};

inline double rms(const std::vector<float>& x, size_t from = 0, size_t count = 0)
{
    if (count == 0)
        count = x.size() - from;
    double s = 0.0;
    for (size_t n = from; n < from + count; ++n)
        s += static_cast<double>(x[n]) * x[n];
    return std::sqrt(s / static_cast<double>(count));
}

// How far x is from repeating after `period` samples: the RMS of x[n + period] - x[n] over `window`
// samples, relative to the RMS of x.
inline double periodicityError(const std::vector<float>& x, size_t period, size_t window)
{
    double diff = 0.0, level = 0.0;
    for (size_t n = 0; n < window; ++n)
    {
        const double d = static_cast<double>(x[n + period]) - x[n];
        diff += d * d;
        level += static_cast<double>(x[n]) * x[n];
    }
    return level > 0.0 ? std::sqrt(diff / level) : 0.0;
}

} // namespace kindtest
