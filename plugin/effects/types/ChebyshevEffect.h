#pragma once

#include "dsp/QMChebyshev.h"
#include "effects/Effect.h"

#include <array>
#include <memory>

class EffectSlider;

// A weighted sum of the Chebyshev polynomials T1..T8: a unit sine comes out as the chosen harmonics.
class ChebyshevEffect : public Effect
{
public:
    static constexpr int numHarmonics = QMChebyshev::numHarmonics;

    ChebyshevEffect(EffectRow* row, EffectComponent* frame);
    ~ChebyshevEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMChebyshev core;
    // Index 0..7 holds harmonics 1..8.
    std::array<std::unique_ptr<EffectSlider>, numHarmonics> harmonics;
};
