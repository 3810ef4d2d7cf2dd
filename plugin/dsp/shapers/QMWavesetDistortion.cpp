/*
 * A choice made at a rising zero crossing stays in selected until the next one, so gain switches
 * fall there. With smooth on, it steers a crossfade between x and x * gain instead.
 */
#include "dsp/shapers/QMWavesetDistortion.h"

void QMWavesetDistortion::reset()
{
    smoothFade.reset();
}

void QMWavesetDistortion::clear()
{
    selected = false;
    waveCount = 0;
    lastSample = 0.0f;
}

void QMWavesetDistortion::setDomain(gam::Domain& d)
{
    smoothFade.setDomain(d);
}

bool QMWavesetDistortion::isWavesetSelected(float x)
{
    if (lastSample < 0.0f && x >= 0.0f)
    {
        if (++waveCount >= setsPerGroup)
            waveCount = 0;
        // With 100 sets and a fraction of 0.25, counts 0 to 24 draw a random number.
        if (waveCount < int(float(setsPerGroup) * sizeFraction))
            selected = random.uniform() >= probability;
        else
            selected = false;
    }
    lastSample = x;
    return selected;
}

float QMWavesetDistortion::processSample(float x)
{
    const bool chosen = isWavesetSelected(x);
    if (!smooth)
        return chosen ? x * gain : x;
    smoothFade.switchTo(chosen ? 1.0f : 0.0f);
    return smoothFade.mix(x, x * gain);
}
