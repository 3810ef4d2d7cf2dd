#pragma once

#include <algorithm>
#include <cmath>

// Shared building blocks of the band splitters: the section coefficients of one
// crossover and a chain of direct-form-I sections run twice (so that a
// Butterworth chain becomes a Linkwitz-Riley one).
namespace crossover
{

// The splitters' own values of two pi and pi.
inline constexpr double twoPi = 6.28571428571428;
inline constexpr double pi = 3.14285714285714;

inline constexpr int maxSections = 3;

struct Coefficients
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

// Low-pass and high-pass coefficients of every section of one chain.
struct Design
{
    Coefficients lowPass[maxSections];
    Coefficients highPass[maxSections];
    int sections = 1;
};

// Damping values of the second-order slopes; mode 0 is one first-order section.
inline int sectionCount(int mode)
{
    return mode == 2 ? 2 : (mode == 3 ? 3 : 1);
}

inline double damping(int mode, int section)
{
    static constexpr double d2[] = {1.08, 2.62};
    static constexpr double d3[] = {1.04, 1.42, 3.86};
    if (mode == 2)
        return d2[section];
    if (mode == 3)
        return d3[section];
    return 1.414;
}

// Keeps the tangent and the resonators away from Nyquist (never reached at
// 44.1 kHz and above with audio-band crossovers) and from 0 Hz.
inline double usableFrequency(double f, double sampleRate)
{
    return std::min(std::max(f, 1.0), 0.49 * sampleRate);
}

inline void design(Design& out, double f, double sampleRate, int mode)
{
    f = usableFrequency(f, sampleRate);
    out.sections = sectionCount(mode);
    if (mode == 0)
    {
        const double t = std::tan(f * pi / sampleRate);
        const double n = 1.0 / (t + 1.0);
        out.lowPass[0] = {t * n, t * n, 0.0, (t - 1.0) * n, 0.0};
        out.highPass[0] = {n, -n, 0.0, (t - 1.0) * n, 0.0};
        return;
    }
    const double w = f * twoPi / sampleRate;
    const double s = std::sin(w);
    const double c = std::cos(w);
    for (int i = 0; i < out.sections; ++i)
    {
        const double alpha = s / damping(mode, i);
        const double a0 = 1.0 + alpha;
        const double a1 = -2.0 * c / a0;
        const double a2 = (1.0 - alpha) / a0;
        const double lb = (1.0 - c) / 2.0 / a0;
        const double hb = (1.0 + c) / 2.0 / a0;
        out.lowPass[i] = {lb, 2.0 * lb, lb, a1, a2};
        out.highPass[i] = {hb, -2.0 * hb, hb, a1, a2};
    }
}

struct SectionState
{
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

// A design made again only when its frequency, rate or mode changes: a settled crossover costs the
// splitters no tangents per sample, and a design of the same values is the same design.
struct KeptDesign
{
    Design design;

    void update(double f, double sampleRate, int mode)
    {
        if (f == madeFor && sampleRate == madeAtRate && mode == madeInMode)
            return;
        crossover::design(design, f, sampleRate, mode);
        madeFor = f;
        madeAtRate = sampleRate;
        madeInMode = mode;
    }

private:
    double madeFor = -1.0, madeAtRate = 0.0;
    int madeInMode = -1;
};

// One chain (its sections, then the same sections again) for two channels;
// the mono path uses the left channel.
struct Chain
{
    SectionState state[2][2 * maxSections];

    float process(const Coefficients* c, int sections, int channel, float x)
    {
        auto* s = state[channel];
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int i = 0; i < sections; ++i)
            {
                auto& st = s[pass * sections + i];
                const auto& k = c[i];
                double y = k.b0 * x + k.b1 * st.x1 + k.b2 * st.x2 - k.a1 * st.y1 - k.a2 * st.y2;
                y = std::fabs(y) < 1.0e-20 ? 0.0 : y;
                st.x2 = st.x1;
                st.x1 = x;
                st.y2 = st.y1;
                st.y1 = y;
                x = static_cast<float>(y);
            }
        }
        return x;
    }

    void clear() { *this = Chain{}; }
};

} // namespace crossover
