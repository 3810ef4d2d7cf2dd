#pragma once

#include "dsp/dynamics/QMCompressorWithFilter.h"
#include "effects/types/AlignedDynamicsEffect.h"

#include <memory>

class EffectIconButton;
class EffectSlider;

// A look-ahead compressor with a filtered detector, makeup gain and an aligned dry/wet mix.
class CompressorEffect : public AlignedDynamicsEffect<QMCompressorWithFilter>
{
public:
    CompressorEffect(EffectRow* row, EffectComponent* frame);
    ~CompressorEffect() override;

    void updateParameters() override;

    // Threshold, ratio, makeup and detector filter, pushed alike by the auto compressor; gives the makeup.
    static float pushSharedControls(QMCompressorWithFilter& core, EffectSlider& threshold,
                                    EffectSlider& ratio, EffectSlider& makeup, EffectSlider& filter);

    std::unique_ptr<EffectSlider> lookahead, filter, threshold, ratio, attack, release, knee, makeup;
    std::unique_ptr<EffectIconButton> peak;
};
