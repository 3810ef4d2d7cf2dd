#include "synth/QMGamSquare.h"

#include "gam/FastTrig.h"
#include "gam/QuadrantCos.h"

#include <cmath>

void QMGamSquare::setHarmonics(float n)
{
    if (!acceptHarmonics(n))
        return;
    harmonicCount = std::floor(n);
    // The even number at or above the count. Rounded in double precision: in single precision
    // N / 2 + 0.499999985 rounds up to a tie for every even N, which would add a harmonic above Nyquist.
    evenBound =
        static_cast<float>(2.0 * std::nearbyint(static_cast<double>(harmonicCount) * 0.5 + 0.499999985));
    normaliser = n + 1.0f;
    peakValue = evenBound / (n + 1.0f);
    amplitude = amplitudeFor(n, harmonicCount);
}

void QMGamSquare::settledValues(const double* nextPhases, int count, double* out, float increment,
                                float evenBound, float normaliser)
{
    // sin(M t) / sin t is the sum of 2 cos k t over the odd k below M.
    settledSums(nextPhases, count, out, double(increment), 1, 2, static_cast<int>(evenBound) - 1,
                2.0 / double(normaliser));
}
