#pragma once

#include <cmath>
#include <complex>
#include <functional>

namespace gamtest
{

// Steady-state gain of a per-sample process at f Hz, by correlating its
// output with the test tone over whole cycles after a settling time.
inline std::complex<double> response(const std::function<float(float)>& process, double f, double rate,
                                     int settle = 20000, int cycles = 50)
{
    const double w = 2.0 * M_PI * f / rate;
    for (int n = 0; n < settle; ++n)
        process(float(std::sin(w * n)));
    const int len = int(std::round(cycles * rate / f));
    std::complex<double> acc = 0.0;
    for (int n = settle; n < settle + len; ++n)
    {
        const double y = process(float(std::sin(w * n)));
        acc += y * std::exp(std::complex<double>(0.0, -w * n));
    }
    // sin = (e^jwn - e^-jwn) / 2j, so the correlation of a unit sine is 1 / 2j
    return acc * 2.0 / double(len) * std::complex<double>(0.0, 1.0);
}

inline double toDb(double g)
{
    return 20.0 * std::log10(g);
}

} // namespace gamtest
