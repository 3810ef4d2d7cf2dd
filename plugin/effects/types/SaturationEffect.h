/*
 * Shapes audio by scaling it with a smoothed gain and passing each resulting sample through a
 * waveshaper curve. Parameter updates set the gain's target and the curve type, which the mono and
 * stereo paths share.
 */
#pragma once

#include "dsp/utilities/QMInterpolatedGain.h"
#include "dsp/shapers/QMWaveshaperCurve.h"
#include "effects/Effect.h"

#include <array>
#include <memory>

class EffectSlider;
class QMRadioCombo;

// An input gain followed by one of eight clipping curves.
class SaturationEffect : public Effect
{
public:
    static constexpr int clipModeWidth = 126;
    static constexpr int clipModeColumns = 2;

    struct ClipMode
    {
        const char* text;
        // The number given to setType, which is not the entry's position in clipModes.
        int curve;
        const char* tooltip;
    };
    static const std::array<ClipMode, 8> clipModes;

    // The waveshaper curve of a clip-mode item; items outside the list give curve 0 (hard clip).
    static int curveForItem(float item) noexcept;

    SaturationEffect(EffectRow* row, EffectComponent* frame);
    // Defined in the .cpp, where EffectSlider and QMRadioCombo are complete types, as deleting the
    // unique_ptr members requires.
    ~SaturationEffect() override;

    void updateParameters() override;
    void reset() override;
    void setDomain(gam::Domain& domain) override;
    StereoFrame processStereoFrame(StereoFrame input) override
    {
        const StereoFrame g = inputGain.processStereo(input);
        return {curve.curveFunction(g.left), curve.curveFunction(g.right)};
    }
    float processMonoSample(float input) override
    {
        return curve.curveFunction(inputGain.processMono(input));
    }

    QMInterpolatedGain inputGain{0.01f, 1.0f};
    // Curve 0 matches the clip mode's default item 0.
    QMWaveshaperCurve curve{0};
    std::unique_ptr<EffectSlider> gain;
    std::unique_ptr<QMRadioCombo> clipMode;
};
