#include "dsp/filters/QMLadderFilter.h"

#include <cmath>

namespace
{

using Channel = QMLadderFilter::Channel;

// 3 tanh(v / 3) with single-precision steps.
inline float saturate(const Channel& ch, double v)
{
    const auto vf = static_cast<float>(v);
    return static_cast<float>(ch.saturation * std::tanh(double(vf) * ch.inverseSaturation));
}

inline void derivatives(const Channel& ch, float x, const double (&y)[4], double (&d)[4])
{
    const float s0 = saturate(ch, y[0]);
    const float s1 = saturate(ch, y[1]);
    const float s2 = saturate(ch, y[2]);
    const float s3 = saturate(ch, y[3]);
    const float in = saturate(ch, static_cast<float>(double(x) - ch.resonance * y[3]));
    d[0] = ch.cutoff * double(in - s0);
    d[1] = ch.cutoff * double(s0 - s1);
    d[2] = ch.cutoff * double(s1 - s2);
    d[3] = ch.cutoff * double(s2 - s3);
}

inline double flushState(double v)
{
    return std::fabs(v) < 1.0e-20 ? 0.0 : v;
}

} // namespace

QMLadderFilter::QMLadderFilter()
{
    updateTimeStep();
}

void QMLadderFilter::updateTimeStep()
{
    const double rate = spu();
    if (rate < 1.0)
        return;
    sampleRate = rate;
    timeStep = 1.0 / (double(oversampling) * rate);
    for (auto* ch : {&left, &right})
    {
        ch->timeStep = timeStep;
        ch->halfStep = timeStep * 0.5;
        ch->stepSixth = timeStep * ch->sixth;
    }
}

void QMLadderFilter::clear()
{
    for (auto* ch : {&left, &right})
        for (auto& s : ch->state)
            s = 0.0;
}

float QMLadderFilter::processSample(Channel& ch, float x)
{
    double k1[4], k2[4], k3[4], k4[4], probe[4];
    auto& y = ch.state;
    for (int step = 0; step < ch.stepsPerSample; ++step)
    {
        derivatives(ch, x, y, k1);
        for (int i = 0; i < 4; ++i)
            probe[i] = y[i] + ch.halfStep * k1[i];
        derivatives(ch, x, probe, k2);
        for (int i = 0; i < 4; ++i)
            probe[i] = y[i] + ch.halfStep * k2[i];
        derivatives(ch, x, probe, k3);
        for (int i = 0; i < 4; ++i)
            probe[i] = y[i] + ch.timeStep * k3[i];
        derivatives(ch, x, probe, k4);
        for (int i = 0; i < 4; ++i)
            y[i] = flushState(y[i] + ch.stepSixth * (k1[i] + 2.0 * k2[i] + 2.0 * k3[i] + k4[i]));
    }
    const int stage = ch.outputStage < 0 ? 0 : (ch.outputStage > 3 ? 3 : ch.outputStage);
    return static_cast<float>(y[stage]);
}
