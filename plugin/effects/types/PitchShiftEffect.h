#pragma once

#include "dsp/pitch/QMPitchShifter.h"
#include "effects/Effect.h"

#include <atomic>
#include <memory>

class EffectLinkButton;
class ModulationComboBox;
class QMQuantizedPitchParam;

// A granular pitch shifter per channel, the shifts linked or not and snapped to a scale; SIZE sets the
// grain window, which the dry signal waits for and the host is told of.
class PitchShiftEffect : public Effect
{
public:
    static constexpr float bufferSeconds = 1.0f;
    static constexpr float windowScale = 0.1f;
    static constexpr float shortestWindow = 0.001f;
    static constexpr float longestWindow = 0.25f;
    static constexpr float blurScale = 0.25f;

    PitchShiftEffect(EffectRow* row, EffectComponent* frame);
    ~PitchShiftEffect() override;

    // The grain window of a SIZE value, seconds (before the shifters' clamp).
    static float windowSeconds(float size) noexcept { return windowScale * size * size; }

    void readFromXml(juce::XmlElement& element) override;
    void updateParameters() override;
    void refreshControls() override;
    void clear() override;
    void setDomain(gam::Domain& domain) override;
    // From SIZE's stored value: modulation moves the grains, not the reported latency.
    int getLatencySamples() const override;
    StereoFrame processStereoFrame(StereoFrame input) override;
    float processMonoSample(float input) override { return leftShifter.process(input); }

    QMPitchShifter leftShifter{bufferSeconds};
    QMPitchShifter rightShifter{bufferSeconds};
    std::unique_ptr<EffectSlider> shiftLeft;
    std::unique_ptr<ModulationComboBox> quantize;
    std::unique_ptr<EffectLinkButton> linkButton;
    std::unique_ptr<EffectSlider> shiftRight, size, blur;

private:
    void refreshPitchDisplays();

    QMQuantizedPitchParam* leftPitch = nullptr;
    QMQuantizedPitchParam* rightPitch = nullptr;
    std::atomic<bool> needsRefresh{false};
};
