#pragma once

#include "dsp/delays/QMLinearDelay.h"
#include "gam/Sine.h"

// The linear delay with its comb read position swung by a sine LFO
// (1 Hz and one sample deep until update is called).
class QMModulatingDelay : public QMLinearDelay
{
public:
    QMModulatingDelay(float initialDelaySeconds, float maxDelaySeconds);

    void setDomain(gam::Domain& d) override;
    float processComb(float& input, float& feedForward, float& feedback) override;
    // processComb of this class itself, inline.
    float modulatedCombStep(float input, float feedForward, float feedback)
    {
        const float d = nextDelay();
        const double rate = spu();
        const float m = lfo();
        const float o = readSamples((double(d) + double(m) * double(depth) / rate) * rate);
        const float v = filtermath::flush(input + feedback * o);
        write(v);
        return o + feedForward * v;
    }

    // LFO rate in Hz, depth in samples.
    void update(float rateHz, float depthSamples)
    {
        lfo.freq(rateHz);
        depth = depthSamples;
    }

    gam::Sine<float> lfo;
    float depth = 1.0f;
};
