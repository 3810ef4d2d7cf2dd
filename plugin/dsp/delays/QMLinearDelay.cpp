/*
 * Sets the ring's size, clears it and converts delay times into read points, while the per-sample
 * reads and writes are inline in the header. The size follows from the longest delay and the
 * current rate, so a rate change sizes the ring again.
 */
#include "dsp/delays/QMLinearDelay.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
constexpr int minimumSize = 2;
constexpr float smoothingSeconds = 0.3f;

int sizeFor(double seconds, double rate)
{
    const double samples = seconds * rate;
    // Written as a negated test so that a NaN product also gets the minimum size.
    if (!(samples >= double(minimumSize)))
        return minimumSize;
    // Anything past a few minutes at any rate is a caller's mistake; stay in int range.
    return int(std::min(samples, double(1 << 28)));
}
} // namespace

QMLinearDelay::QMLinearDelay(float initialDelaySeconds, float maxDelaySeconds)
    : delaySmoother(smoothingSeconds, initialDelaySeconds), maxDelay(maxDelaySeconds)
{
    resize(maxDelaySeconds);
}

void QMLinearDelay::onDomainChange(double)
{
    resize(maxDelay);
}

void QMLinearDelay::reset()
{
    delaySmoother.reset();
}

void QMLinearDelay::clear()
{
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    delaySmoother.reset();
}

void QMLinearDelay::setDomain(gam::Domain& d)
{
    QMTolmarListener::setDomain(d);
    delaySmoother.setDomain(d);
}

void QMLinearDelay::refreshReadPoint(float seconds, double rate) const
{
    lastReadPoint = pointAt(double(seconds) * rate);
    lastReadSeconds = seconds;
    lastReadRate = rate;
    // The size is part of the key because the whole-sample offset was wrapped into that ring.
    lastReadSize = size;
}

float QMLinearDelay::processComb(float& input, float& feedForward, float& feedback)
{
    return combStep(input, feedForward, feedback);
}

void QMLinearDelay::setDelay(float seconds, bool wholeSamples)
{
    if (wholeSamples)
    {
        // At 44100 Hz, 0.0101 s is 445.41 samples and becomes 445, about 0.01009 s.
        const double rate = spu();
        seconds = float(std::round(double(seconds) * rate) / rate);
    }
    delaySmoother.setTarget(seconds);
}

void QMLinearDelay::resize(float maxSeconds)
{
    const int newSize = sizeFor(double(maxSeconds), spu());
    if (newSize == size)
        return;
    buffer.assign(size_t(newSize), 0.0f);
    size = newSize;
    // After shrinking, the old index may lie outside the ring: 900 in a ring of 400 becomes 100.
    if (writeIndex >= size)
        writeIndex %= size;
}
