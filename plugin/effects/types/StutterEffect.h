#pragma once

#include "dsp/delays/QMBufferFreeze.h"
#include "effects/Effect.h"
#include "effects/types/DelayTimeLink.h"

#include <memory>

class EffectButtonModulated;
class EffectSmoothButton;
class EffectTempoSyncButton;

// A buffer freeze per channel: while STUTTER is on each channel repeats the last chunk it captured,
// forwards or backwards, with or without a fade at each loop point. The chunk sizes come from the
// delays' time and link logic.
class StutterEffect : public Effect
{
public:
    static constexpr int linkWidth = 30;
    static constexpr float defaultSize = 0.5f;
    // The sizes the cores can loop without reading outside their 10 s capture.
    static constexpr float shortestSize = 0.001f;
    static constexpr float longestSize = 10.0f;

    StutterEffect(EffectRow* row, EffectComponent* frame);
    ~StutterEffect() override;

    void updateParameters() override;
    void reset() override;
    void refreshControls() override;
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override;
    float processMonoSample(float input) override { return leftCore.process(input); }

    // A chunk size the cores accept: 0.001..10 s, non-finite as the shortest.
    static float clampSize(float seconds) noexcept;
    int getLinkMode() const noexcept { return times.getLinkMode(); }

    QMBufferFreeze leftCore, rightCore;
    std::unique_ptr<EffectSlider> sizeLeft;
    std::unique_ptr<QMRadioCombo> link;
    std::unique_ptr<EffectSlider> sizeRight;
    std::unique_ptr<EffectTempoSyncButton> tempoSyncButton;
    std::unique_ptr<EffectSmoothButton> smoothButton;
    std::unique_ptr<EffectButtonModulated> stutter, reverse;

    // The sizes as the link logic gives them, before the cores' clamp.
    float leftSize = 0.25f;
    float rightSize = 0.25f;

private:
    DelayTimeLink times;
};
