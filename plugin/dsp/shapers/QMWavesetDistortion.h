#pragma once

#include "dsp/utilities/QMSwitchedCrossfader.h"
#include "dsp/utilities/QMTolmarListener.h"

#include "gam/RNGMulCon.h"

#include <cstdint>

// Changes the gain of whole wavesets (the stretches between rising zero
// crossings). Wavesets are counted in groups of setsPerGroup; the first
// sizeFraction of each group may be chosen, each by chance against probability.
class QMWavesetDistortion : public QMTolmarListener
{
public:
    QMWavesetDistortion() = default;

    void reset() override;
    // Group counting restarts at the next rising zero crossing.
    void clear() override;
    void setDomain(gam::Domain& d) override;

    bool isWavesetSelected(float x);
    float processSample(float x);

    // Seeds the waveset draws (tests only; run time seeds from the clock).
    void seed(std::uint32_t s) { random.seed(s); }

    float probability = 0.0f;
    float gain = 0.0f;
    bool selected = false;
    int waveCount = 0;
    float sizeFraction = 1.0f;
    int setsPerGroup = 100;
    bool smooth = false;
    float lastSample = 0.0f;
    gam::RNGMulCon random;
    QMSwitchedCrossfader smoothFade{0.01f};
};
