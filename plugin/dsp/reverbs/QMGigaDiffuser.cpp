/*
 * Sets up and empties the all-pass ring; zeroing keeps its size, gain and write position.
 */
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
