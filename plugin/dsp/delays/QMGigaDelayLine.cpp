#include "dsp/delays/QMGigaDelayLine.h"

#include <algorithm>
#include <cmath>

void QMGigaDelayLine::resize(int samples)
{
    size = std::max(1, samples);
    buffer.assign(size_t(size), 0.0);
    writeIndex = 0;
}

void QMGigaDelayLine::zero()
{
    std::fill(buffer.begin(), buffer.end(), 0.0);
}

double QMGigaDelayLine::read(float length) const
{
    const float e = float(size) + (float(writeIndex) - length);
    const float whole = std::floor(e);
    const float frac = e - whole;
    // Wrap in double so a length past the ring (or a non-finite one) never indexes outside it.
    // fmod is exact: within one or two rings it is the whole itself or one ring less.
    const double ring = double(size);
    const double x = double(whole);
    double w = x >= 0.0 && x < ring ? x : (x >= ring && x < 2.0 * ring ? x - ring : std::fmod(x, ring));
    if (!std::isfinite(w))
        w = 0.0;
    if (w < 0.0)
        w += double(size);
    const int i = std::min(int(w), size - 1);
    const int j = i + 1 < size ? i + 1 : 0;
    return buffer[size_t(i)] * (1.0 - double(frac)) + buffer[size_t(j)] * double(frac);
}

void QMGigaDelayLine::write(double x)
{
    buffer[size_t(writeIndex)] = std::isnormal(x) ? x : 0.0;
    if (++writeIndex >= size)
        writeIndex = 0;
}
