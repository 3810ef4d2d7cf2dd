#pragma once

#include "dsp/filters/QMResonatorBank.h"
#include "effects/Effect.h"

#include <array>
#include <memory>

// Four tuned comb resonators in parallel, each on a MIDI note with its own level, ringing for DECAY.
class ResonatorBankEffect : public Effect
{
public:
    static constexpr int count = 4;
    static constexpr float decayScale = 2.0f;
    static constexpr float shortestDecay = 0.01f;

    ResonatorBankEffect(EffectRow* row, EffectComponent* frame);
    ~ResonatorBankEffect() override;

    // The 60 dB fall time of a DECAY value, seconds.
    static float decaySeconds(float decay) noexcept { return decayScale * decay + shortestDecay; }

    void updateParameters() override;
    void reset() override;
    void clearToSilence() override
    {
        Effect::clearToSilence();
        core.clear();
    }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    QMResonatorBank core{count};
    std::unique_ptr<EffectSlider> decay;
    std::array<std::unique_ptr<EffectSlider>, count> notes;
    std::array<std::unique_ptr<EffectSlider>, count> gains;
};
