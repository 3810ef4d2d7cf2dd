#pragma once

#include "effects/Effect.h"
#include "effects/types/DelayTimeLink.h"

#include <atomic>
#include <memory>

class EffectSlider;
class EffectTempoSyncButton;
class QMParameterDelayTime;
class QMParameterDelaySpread;
class QMRadioCombo;
class QMFilteredFeedbackEffect;
class QMWindowedDelay;

// The front every delay of the row shares: DELAY with its Link switch (linked, independent or offset
// right channel), SPREAD, tempo sync, a bipolar feedback-loop FILTER, FEEDBACK and XFEEDBACK, turned
// into two delay times and two loop cutoffs that each delay pushes into its core. MIX starts at 50 %
// with both signals at full level there.
class BaseDelayEffect : public Effect
{
public:
    static constexpr int linkWidth = 30;
    static constexpr float filterOffZone = 0.001f;
    static constexpr float openLowPassHz = 20000.0f;
    static constexpr float openHighPassHz = 20.0f;

    using LinkMode = DelayTimeLink::LinkMode;

    BaseDelayEffect(EffectRow* row, EffectComponent* frame);
    ~BaseDelayEffect() override;

    void refreshControls() override;

    // Audio thread: the left and right times in seconds from DELAY, SPREAD, Link and sync. In Offset
    // mode the right time is not held to any range; the cores clamp what they receive.
    void updateDelayTimes();
    // Audio thread: the loop's low-pass and high-pass cutoffs from FILTER.
    void updateFeedbackFilter();

    int getLinkMode() const noexcept { return times.getLinkMode(); }

    std::unique_ptr<EffectSlider> delaySlider;
    std::unique_ptr<QMRadioCombo> link;
    std::unique_ptr<EffectSlider> spreadSlider;
    std::unique_ptr<EffectTempoSyncButton> tempoSyncButton;
    std::unique_ptr<EffectSlider> filterSlider;
    std::unique_ptr<EffectSlider> feedbackSlider;
    std::unique_ptr<EffectSlider> crossFeedbackSlider;

    float leftDelayTime = 0.01f;
    float rightDelayTime = 0.01f;
    float feedbackLowPassHz = openLowPassHz;
    float feedbackHighPassHz = openHighPassHz;

protected:
    // Audio thread: the times and the two feedback amounts into a delay core, then the loop's cutoffs.
    void pushDelayTimes(QMWindowedDelay& core);
    void pushFeedbackFilter(QMFilteredFeedbackEffect& core);

    QMParameterDelayTime* delayParameter = nullptr;
    QMParameterDelaySpread* spreadParameter = nullptr;

private:
    DelayTimeLink times;
};
