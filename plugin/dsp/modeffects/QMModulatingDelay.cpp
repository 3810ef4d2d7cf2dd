#include "dsp/modeffects/QMModulatingDelay.h"

#include "dsp/filters/FilterMath.h"

QMModulatingDelay::QMModulatingDelay(float initialDelaySeconds, float maxDelaySeconds)
    : QMLinearDelay(initialDelaySeconds, maxDelaySeconds), lfo(1.0f, 0.0f)
{
}

void QMModulatingDelay::setDomain(gam::Domain& d)
{
    QMLinearDelay::setDomain(d);
    lfo.domain(d);
}

void QMModulatingDelay::update(float rateHz, float depthSamples)
{
    lfo.freq(rateHz);
    depth = depthSamples;
}

float QMModulatingDelay::processComb(float& input, float& feedForward, float& feedback)
{
    const float d = nextDelay();
    const double rate = spu();
    const float m = lfo();
    const float o = readSamples((double(d) + double(m) * double(depth) / rate) * rate);
    const float v = filtermath::flush(input + feedback * o);
    write(v);
    return o + feedForward * v;
}
