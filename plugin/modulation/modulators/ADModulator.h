#pragma once

#include "dsp/utilities/QMADSR.h"
#include "modulation/Modulator.h"

#include <array>
#include <cstdint>
#include <memory>

class EffectButtonModulated;
class QMParameterModulationFrequency;
class QMTempoSync;
class Trigger;

// Modulator type 8, the "AD" envelope: an attack then a decay that split the duration DUR by TILT and bend
// by SHAPE, for the instrument and for each voice. Note starts and the trigger input start it; it ends by
// itself, or starts again at once while CYCLE is on.
class ADModulator : public Modulator
{
public:
    static constexpr int typeNumber = 8;
    // Mono steps come every 8 samples, voice steps every 16: the core times are divided to match.
    static constexpr float monoTimeDivisor = 8.0f;
    static constexpr float voiceTimeDivisor = 16.0f;
    static constexpr double shortestVoiceTime = 0.0001;
    static constexpr float longestFreeDuration = 4.0f;
    static constexpr int numDivisions = 20;

    // Panel geometry.
    static constexpr int triggerX = 7;
    static constexpr int triggerY = 38;
    static constexpr int knobY = 32;
    static constexpr int switchY = 72;
    static constexpr int cycleY = 38;
    static constexpr int rightMargin = 5;
    static constexpr int iconSize = 100;
    static constexpr float iconStroke = 4.5f;

    ADModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ADModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;
    // From the trigger input or its button: the mono or that voice's envelope restarts from its level.
    // Without a trigger it is a voice's note start: the voice's envelope restarts, and the mono one too
    // when the voice is the current one.
    void retrigger(Trigger* trigger) override;
    void retriggerVoice(Trigger* trigger, int voice) override;
    // The envelope cannot be held: a falling edge does nothing.
    void release() override {}

    // The voice whose envelope the mono value shows while polyphonic: the last one started.
    int getCurrentVoice() const noexcept;
    // Attack and decay shares of a duration for a TILT (normalised): { attack, decay } in seconds.
    static std::pair<double, double> splitDuration(float duration, float tilt) noexcept;

    // --- message thread -------------------------------------------------------------------------------
    juce::Image createIcon(juce::Colour colour) override;
    void readFromXml(juce::XmlElement& element) override;
    void refreshControls() override;
    void buttonClicked(juce::Button* button) override;

    QMADSR& getMonoEnvelope() noexcept { return monoEnvelope; }
    QMADSR& getVoiceEnvelope(int voice) noexcept;
    ModulationSlider& getDurationSlider() const noexcept { return *durationSlider; }
    ModulationSlider& getTiltSlider() const noexcept { return *tiltSlider; }
    ModulationSlider& getShapeSlider() const noexcept { return *shapeSlider; }
    EffectButtonModulated& getCycleButton() const noexcept { return *cycleButton; }
    Trigger& getTrigger() const noexcept { return *trigger; }
    bool isMonoCycling() const noexcept { return monoCycle; }

private:
    // Times, curves and the cycle flag of one envelope from DUR, TILT, SHAPE and CYCLE as given.
    void configure(QMADSR& envelope, float duration, float durationNormalised, float tilt, float shape,
                   float divisor, bool floorTimes) const noexcept;

    std::unique_ptr<Trigger> trigger;
    std::unique_ptr<ModulationSlider> durationSlider;
    std::unique_ptr<ModulationSlider> tiltSlider;
    std::unique_ptr<ModulationSlider> shapeSlider;
    std::unique_ptr<EffectButtonModulated> cycleButton;
    QMParameterModulationFrequency* durationParameter = nullptr;
    QMTempoSync* tempo = nullptr;

    QMADSR monoEnvelope;
    std::unique_ptr<std::array<QMADSR, numVoices>> voiceEnvelopes;
    bool monoCycle = false;
    std::uint32_t voiceCycleBits = 0;
    float lastVoiceValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ADModulator)
};
