/*
 * Declares the pitch-shifting delay, with a shift per channel, a scale selector and a link button
 * added to the shared delay controls.
 */
#pragma once

#include "dsp/pitch/QMPitchShiftingDelay.h"
#include "effects/types/DelayCoreEffect.h"

#include <atomic>
#include <memory>

class EffectLinkButton;
class ModulationComboBox;
class QMQuantizedPitchParam;

// A delay that pitch-shifts each channel before its line, so every echo fed back climbs or falls again.
class PitchDelayEffect : public DelayCoreEffect<QMPitchShiftingDelay>
{
public:
    PitchDelayEffect(EffectRow* row, EffectComponent* frame);
    ~PitchDelayEffect() override;

    void updateParameters() override;
    void refreshControls() override;
    void readFromXml(juce::XmlElement& element) override;
    void clear() override;

    std::unique_ptr<EffectSlider> shiftLeft;
    std::unique_ptr<ModulationComboBox> quantize;
    std::unique_ptr<EffectLinkButton> linkButton;
    std::unique_ptr<EffectSlider> shiftRight;

private:
    void refreshPitchDisplays();

    // Plain pointers to the parameters behind shiftLeft and shiftRight, null until the constructor
    // body sets them.
    QMQuantizedPitchParam* leftPitch = nullptr;
    QMQuantizedPitchParam* rightPitch = nullptr;
    // Set when applying the scale asks for a redraw, and consumed by refreshControls, which then
    // updates both shift texts and the selector.
    std::atomic<bool> pitchRefresh{false};
};
