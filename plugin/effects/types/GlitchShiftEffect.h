#pragma once

#include "dsp/pitch/QMGlitchShiftingDelay.h"
#include "effects/types/DelayCoreEffect.h"

#include <memory>

class EffectLinkButton;
class QMPitchShiftParam;

// A broken pitch-shifting delay: DELAY and SPREAD set the shifters' windows, which tear through their
// buffers, and GLITCH sets each channel's ratio.
class GlitchShiftEffect : public DelayCoreEffect<QMGlitchShiftingDelay>
{
public:
    GlitchShiftEffect(EffectRow* row, EffectComponent* frame);
    ~GlitchShiftEffect() override;

    void updateParameters() override;
    void refreshControls() override;
    void clear() override;

    std::unique_ptr<EffectSlider> glitchLeft;
    std::unique_ptr<EffectLinkButton> linkButton;
    std::unique_ptr<EffectSlider> glitchRight;

private:
    QMPitchShiftParam* leftPitch = nullptr;
    QMPitchShiftParam* rightPitch = nullptr;
};
