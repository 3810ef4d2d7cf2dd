#pragma once

#include <vector>

// Schroeder all-pass on a ring of `size` samples, in double precision. The
// value written is stored as 0 when it is not a normal number.
class QMGigaDiffuser
{
public:
    // A zeroed ring of at least one sample.
    void setup(int samples, double gain);
    void zero();

    double process(double in);

    int size = 0;
    double coefficient = 0.0;
    int index = 0;
    std::vector<double> buffer;
};
