#pragma once

#include "dsp/reverbs/QMSchroederReverb.h"
#include "effects/types/ReverbCoreEffect.h"

#include <memory>

class QMRadioCombo;

// Lo-Fi Reverb: comb and all-pass reverbs in ten selectable tunings.
class SchroederVerbEffect : public ReverbCoreEffect<QMSchroederReverb>
{
public:
    static constexpr int modeWidth = 100;
    static constexpr int modeColumns = 2;
    static constexpr float longestDecay = 8.0f;
    static constexpr float dampingScale = 0.99f;

    SchroederVerbEffect(EffectRow* row, EffectComponent* frame);
    ~SchroederVerbEffect() override;

    // The core mode a MODE item selects: items 1, 2, 3 give modes 2, 3, 1; items 0 and 4-9 their own
    // number; anything else mode 0.
    static int coreModeForItem(int item);

    void updateParameters() override;
    void clear() override;

    std::unique_ptr<QMRadioCombo> mode;
    std::unique_ptr<EffectSlider> gain, decay, damp;
    int lastModeItem = 0;
};
