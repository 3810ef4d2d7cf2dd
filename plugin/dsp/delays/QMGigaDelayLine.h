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

    // read() of four rings at once, rings[k] at lengths[k], to the bit (four lanes when the rings
    // share their size and write index).
    static void readFour(const QMGigaDelayLine* const (&rings)[4], const float (&lengths)[4],
                         double (&out)[4]);
    // write() of values[k] into rings[k].
    static void writeFour(QMGigaDelayLine* const (&rings)[4], const double (&values)[4]);

    int size = 0;
    int writeIndex = 0;
    std::vector<double> buffer;
    QMInterpolator lengthSmoother{0.01f, 0.0f};
};
