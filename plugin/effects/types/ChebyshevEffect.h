#pragma once

#include "dsp/shapers/QMChebyshev.h"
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
    void clearToSilence() override
    {
        Effect::clearToSilence();
        core.dcBlocker.clear();
    }
    void setDomain(gam::Domain& domain) override;
    // The polynomials grow as x^8 outside -1..1 (two in a row overflow on a loud synth), so the input is
    // held to their domain.
    static float toDomain(float x) noexcept { return juce::jlimit(-1.0f, 1.0f, x); }
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        return core.processStereo({toDomain(input.left), toDomain(input.right)});
    }
    float processMonoSample(float input) override { return core.processMono(toDomain(input)); }

    QMChebyshev core;
    // Index 0..7 holds harmonics 1..8.
    std::array<std::unique_ptr<EffectSlider>, numHarmonics> harmonics;
};
