#include "dsp/reverbs/QMGigaDiffuser.h"

#include <algorithm>
#include <cmath>

void QMGigaDiffuser::setup(int samples, double gain)
{
    size = std::max(1, samples);
    coefficient = gain;
    buffer.assign(size_t(size), 0.0);
    index = 0;
}

void QMGigaDiffuser::zero()
{
    std::fill(buffer.begin(), buffer.end(), 0.0);
}

double QMGigaDiffuser::process(double in)
{
    const double b = buffer[size_t(index)];
    double w = in - coefficient * b;
    // The output uses the stored value, so a NaN at the input ends here.
    w = std::isnormal(w) ? w : 0.0;
    buffer[size_t(index)] = w;
    if (++index >= size)
        index = 0;
    return coefficient * w + b;
}
