#include "dsp/delays/QMLinearDelay.h"

#include "dsp/filters/FilterMath.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int minimumSize = 2;
constexpr float smoothingSeconds = 0.3f;

int sizeFor(double seconds, double rate)
{
    const double samples = seconds * rate;
    if (!(samples >= double(minimumSize)))
        return minimumSize;
    // Anything past a few minutes at any rate is a caller's mistake; stay in int range.
    return int(std::min(samples, double(1 << 28)));
}

// Wraps i into [0, n) for any integer offset; within one ring of [0, n) without a division.
int wrapIndex(long long i, int n)
{
    if (i >= 0 && i < n)
        return int(i);
    if (i < 0 && i >= -(long long)n)
        return int(i + n);
    long long r = i % n;
    if (r < 0)
        r += n;
    return int(r);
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

float QMLinearDelay::readSamples(double s) const
{
    if (!std::isfinite(s))
        s = 0.0;
    const double whole = std::floor(s);
    const float f = float(s - whole);
    // Delays past the buffer wrap onto newer samples, as a ring does.
    // fmod gives a whole in [0, size) back as it is.
    const double ring = double(size);
    const long long n = (long long)(whole >= 0.0 && whole < ring ? whole : std::fmod(whole, ring));
    const int newest = writeIndex - 1;
    const float a = buffer[size_t(wrapIndex(newest - n, size))];
    const float b = buffer[size_t(wrapIndex(newest - n - 1, size))];
    return (1.0f - f) * a + f * b;
}

float QMLinearDelay::read(float seconds) const
{
    return readSamples(double(seconds) * spu());
}

float QMLinearDelay::readCurrent() const
{
    return read(delaySmoother.current);
}

void QMLinearDelay::write(float x)
{
    buffer[size_t(writeIndex)] = x;
    if (++writeIndex >= size)
        writeIndex = 0;
}

float QMLinearDelay::process(float x)
{
    const float d = delaySmoother.getNextValue();
    write(x);
    return read(d);
}

float QMLinearDelay::processComb(float& input, float& feedForward, float& feedback)
{
    const float d = delaySmoother.getNextValue();
    const float o = read(d);
    const float v = filtermath::flush(input + feedback * o);
    write(v);
    return o + feedForward * v;
}

void QMLinearDelay::setDelay(float seconds, bool wholeSamples)
{
    if (wholeSamples)
    {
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
    if (writeIndex >= size)
        writeIndex %= size;
}
