/*
 * Records the input until frozen, then stops writing and sweeps a read position over the last
 * stretch of the line. The loop phase sets both the read position and the moment the dip starts.
 * The crossfader joins live and loop, and the size smoother advances in either state.
 */
#include "dsp/delays/QMBufferFreeze.h"

#include "dsp/filters/FilterMath.h"

namespace
{
constexpr double recordSeconds = 10.0;
constexpr float fadeSeconds = 0.01f;
} // namespace

// With a 0.5 s size the fade threshold is 1 - 0.01 / 0.5 = 0.98 of the loop.
QMBufferFreeze::QMBufferFreeze()
    : crossfader(0.01f), line(recordSeconds, 0.5), loopPhase(440.0f, 0.0), fade(0.01, 0.01, 1.0f, 0.0, 0.0),
      size(0.3f, 0.5f), fadeThreshold(1.0f - fadeSeconds / 0.5f)
{
    // Start on the live input rather than ramping in from the loop.
    crossfader.reset();
}

void QMBufferFreeze::reset()
{
    size.reset();
}

void QMBufferFreeze::setDomain(gam::Domain& d)
{
    line.domain(d);
    loopPhase.domain(d);
    fade.domain(d);
}

void QMBufferFreeze::setFrozen(bool on)
{
    // Only a real change rewinds, so repeating the same state leaves a running loop alone.
    if (on != frozen)
        loopPhase.phaseI(0u);
    frozen = on;
    crossfader.switchTo(on ? 1.0f : 0.0f);
}

void QMBufferFreeze::setSize(float seconds)
{
    if (seconds == size.target)
        return;
    size.setTarget(seconds);
    fadeThreshold = 1.0f - fadeSeconds / size.current;
}

float QMBufferFreeze::process(float x)
{
    const float s = size.getNextValue();
    line.delay(s);

    float loop = 0.0f;
    if (!frozen)
        line.write(filtermath::flush(x));
    else
    {
        // One cycle lasts s seconds, so 0.5 s runs at 2 Hz; a negative rate plays backwards.
        loopPhase.freq(reverse ? -1.0f / s : 1.0f / s);
        const float now = gam::unitPhase(loopPhase.phaseI());
        // Dip to silence across the loop point: the fade peaks 0.01 s after the threshold.
        const bool passed = reverse ? now < 1.0f - fadeThreshold : now > fadeThreshold;
        if (smooth && fade.done() && passed)
            fade.retrigger();
        const float p = loopPhase();
        // Phase 0 reads the oldest sample: with s = 0.5, p = 0.25 reads 0.375 s back.
        loop = line.read((1.0 - double(p)) * double(s));
        if (smooth)
            loop *= 1.0f - fade();
    }
    return crossfader.mix(x, loop);
}
