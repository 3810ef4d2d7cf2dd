#pragma once

#include "dsp/dynamics/QMAutoCompressor.h"
#include "effects/types/AlignedDynamicsEffect.h"

#include <array>
#include <memory>

class EffectButtonModulated;
class EffectIconButton;
class EffectSlider;
class QMRadioCombo;

// A compressor with a fixed 6 ms look-ahead, a threshold that follows the programme and four envelope
// styles in place of attack and release.
class AutoCompressorEffect : public AlignedDynamicsEffect<QMAutoCompressor>
{
public:
    static constexpr double lookaheadSeconds = 0.006;
    static constexpr double kneeDb = 1.0;
    static constexpr int styleWidth = 60;
    static constexpr int autoButtonY = 38;

    struct Style
    {
        const char* text;
        double attackSeconds;
        double releaseSeconds;
        const char* tooltip;
    };
    static const std::array<Style, 4> styles;

    AutoCompressorEffect(EffectRow* row, EffectComponent* frame);
    ~AutoCompressorEffect() override;

    void updateParameters() override;

    std::unique_ptr<EffectSlider> filter, threshold;
    std::unique_ptr<EffectButtonModulated> autoThreshold;
    std::unique_ptr<EffectSlider> ratio;
    std::unique_ptr<QMRadioCombo> style;
    std::unique_ptr<EffectSlider> makeup;
    std::unique_ptr<EffectIconButton> peak;
};
