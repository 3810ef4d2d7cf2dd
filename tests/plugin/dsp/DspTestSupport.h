#pragma once

#include "gam/Domain.h"

// Sets the master domain's rate for one test and restores it afterwards, so
// cores that follow the master domain see a known rate.
struct ScopedMasterRate
{
    explicit ScopedMasterRate(double rate) { gam::Domain::master().spu(rate); }
    ~ScopedMasterRate() { gam::Domain::master().spu(saved); }
    ScopedMasterRate(const ScopedMasterRate&) = delete;
    ScopedMasterRate& operator=(const ScopedMasterRate&) = delete;

    double saved = gam::Domain::master().spu();
};

inline constexpr double testRates[] = {44100.0, 48000.0};

#include <cmath>

// True when v is 0 or a normal number: no subnormal, infinity or NaN.
inline bool isCleanSample(float v)
{
    const int c = std::fpclassify(v);
    return c == FP_ZERO || c == FP_NORMAL;
}
