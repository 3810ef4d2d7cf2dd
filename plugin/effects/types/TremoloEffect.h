#pragma once

#include "dsp/utilities/QMInterpolator.h"
#include "effects/types/BaseModulationEffect.h"

#include "gam/LFO.h"

#include <cstdint>
#include <memory>

// Periodic amplitude modulation by its own 32-bit phase LFO; MIX sets the depth.
class TremoloEffect : public BaseModulationEffect
{
public:
    enum Wave
    {
        triangle,
        sine,
        saw,
        square
    };

    static constexpr float rateLowMaximum = 10.0f;
    static constexpr float rateStart = 1.0f;
    static constexpr float smoothSeconds = 0.01f;
    // Above this rate the gain smoother takes a tenth of a cycle.
    static constexpr float fastRate = 10.0f;
    static constexpr float cycleShareOfSmoothing = 0.1f;

    TremoloEffect(EffectRow* row, EffectComponent* frame);
    ~TremoloEffect() override;

    // The gain target, 0..1, of a wave item at a 32-bit phase; items outside the list read as Sine.
    static float waveValue(int wave, std::uint32_t phase) noexcept;

    void updateParameters() override;
    void reset() override;
    // Restarts the LFO at PHASE.
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override;
    float processMonoSample(float input) override;

    // Reads the phase, then advances it.
    float getLfoValue() noexcept { return waveValue(waveItem, lfo.nextPhaseI()); }

    gam::LFO<> lfo{440.0f, 0.0};
    QMInterpolator gain{smoothSeconds, 0.0f};
    std::unique_ptr<EffectSlider> phase;

private:
    float appliedPhase = 0.0f;
    int waveItem = triangle;
};
