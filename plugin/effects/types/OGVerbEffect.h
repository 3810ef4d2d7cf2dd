#pragma once

#include "dsp/reverbs/QMGigaReverb.h"
#include "effects/types/ReverbCoreEffect.h"

#include <atomic>
#include <cstdint>
#include <memory>

class EffectButtonModulated;

// Deep Reverb: a feedback-delay-network reverb with very long tails and a FLUSH button that fades the
// tail out and starts again from silence.
class OGVerbEffect : public ReverbCoreEffect<QMGigaReverb>
{
public:
    static constexpr double maximumRoomSize = 300.0;
    static constexpr std::uint32_t flushHoldMilliseconds = 200;
    static constexpr int flushY = 38;

    OGVerbEffect(EffectRow* row, EffectComponent* frame);
    ~OGVerbEffect() override;

    void updateParameters() override;
    void refreshControls() override;
    void clear() override { core.clear(); }
    void buttonClicked(juce::Button* button) override;

    std::unique_ptr<EffectSlider> size, time, damping, bandwidth, early, tail;
    std::unique_ptr<EffectButtonModulated> flush;

private:
    std::atomic<bool> flushPending{false};
    std::uint32_t flushClickTime = 0;
};
