#pragma once

#include "dsp/pitch/QMPulsar.h"
#include "effects/Effect.h"

#include <atomic>
#include <memory>

class QMQuantizedFreqParam;

// A train of sine grain windows over the signal: each period a window opens by chance, with its own
// width around FORMANT and its own place in the stereo field.
class PulsarEffect : public Effect
{
public:
    static constexpr int selectorWidth = 60;
    static constexpr float periodDefault = 0.5f;

    PulsarEffect(EffectRow* row, EffectComponent* frame);
    ~PulsarEffect() override;

    void updateParameters() override;
    void reset() override;
    void refreshControls() override;
    void clear() override { core.clear(); }
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override { return core.processStereo(input); }
    float processMonoSample(float input) override { return core.processMono(input); }

    // Follows RANGE: the period parameter's two flags change together. Audio thread.
    void applyRangeMode();
    bool isRateSynced() const noexcept { return rateSynced.load(std::memory_order_relaxed); }
    bool isRateHigh() const noexcept { return rateHigh.load(std::memory_order_relaxed); }
    QMQuantizedFreqParam& getPeriodParameter() const noexcept { return *periodParameter; }

    QMPulsar core{440.0f, 1.0, 2.0f, 1.0};
    std::unique_ptr<EffectSlider> period;
    std::unique_ptr<QMRadioCombo> range;
    std::unique_ptr<EffectSlider> formant, formantSpread, probability, width;

private:
    QMQuantizedFreqParam* periodParameter = nullptr;
    std::atomic<bool> rateSynced{false};
    std::atomic<bool> rateHigh{false};
};
