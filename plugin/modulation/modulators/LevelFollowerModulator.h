#pragma once

#include "dsp/utilities/QMMeterAmplitude.h"
#include "modulation/Modulator.h"

#include <memory>

// The base of the two followers: a level follower stepped once per mono tick toward the magnitude of the
// type's input, read back as 10 x AMP x level (10^-5 x AMP at silence). SMOOTH is the time to 99 % in
// seconds; with one step per 8 samples the follower's own time is SMOOTH / 8. Monophonic only.
class LevelFollowerModulator : public Modulator
{
public:
    static constexpr float startTime = 0.3f;
    static constexpr float smoothDefault = 0.2f;
    static constexpr float ticksPerSample = 8.0f;
    static constexpr float outputScale = 10.0f;
    static constexpr int iconSize = 100;
    static constexpr int panelEndMargin = 3;

    LevelFollowerModulator(ModulationManager& manager, ModulationComponent* frame, const char* smoothHelp);
    ~LevelFollowerModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    void refreshParameters() override;
    // A fresh follower: level 0 (-120 dB), its time SMOOTH itself until the next refresh.
    void resetPhase() override;
    void setDomain(gam::Domain& domain) override;

    // --- message thread -------------------------------------------------------------------------------
    void sliderValueChanged(juce::Slider* slider) override;
    juce::Image createIcon(juce::Colour colour) override;

    const QMMeterAmplitude& getFollower() const noexcept { return follower; }
    ModulationSlider& getSmoothSlider() const noexcept { return *smoothSlider; }

protected:
    // What the follower follows this tick.
    virtual float followedInput(const QMVoiceRecord& input) const = 0;

    std::unique_ptr<ModulationSlider> smoothSlider;

private:
    static void refreshFromKnob(void* follower, std::int32_t) noexcept;

    QMMeterAmplitude follower{startTime, 0.0f};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LevelFollowerModulator)
};
