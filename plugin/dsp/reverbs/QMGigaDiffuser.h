#pragma once

#include <cmath>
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

inline double QMGigaDiffuser::process(double in)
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
