#pragma once

#include "dsp/utilities/QMInterpolator.h"

#include <vector>

// A double-precision ring read at a fractional, smoothed length. Values that
// are not normal numbers are stored as 0, so nothing odd can circulate.
class QMGigaDelayLine
{
public:
    // A zeroed ring of at least one sample; the write index starts over.
    void resize(int samples);
    void zero();

    // Linear read `length` samples behind the write index, the position
    // computed in single precision; any length wraps into the ring.
    double read(float length) const;
    void write(double x);

    int size = 0;
    int writeIndex = 0;
    std::vector<double> buffer;
    QMInterpolator lengthSmoother{0.01f, 0.0f};
};
