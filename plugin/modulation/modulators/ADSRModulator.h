#pragma once

#include "dsp/utilities/QMADSR.h"
#include "gui/controls/QMADSRComponent.h"
#include "modulation/Modulator.h"

#include <array>
#include <atomic>
#include <memory>

class Trigger;

// The envelope modulator: attack, decay, sustain and release with curved segments, run once for the
// instrument (mono) and once per voice, started and released by the voices' notes or by its trigger input.
class ADSRModulator : public Modulator
{
public:
    static constexpr int typeNumber = 9;
    static constexpr int numParameters = QMADSRComponent::numLinks;
    // Mono steps come every 8 samples, voice steps every 16: the times are divided to match.
    static constexpr float monoTimeDivisor = 8.0f;
    static constexpr float voiceTimeDivisor = 16.0f;

    // Panel geometry.
    static constexpr int triggerX = 7;
    static constexpr int triggerY = 38;
    static constexpr int displayGap = 6;
    static constexpr int displayY = 47;
    static constexpr int displayWidth = 160;
    static constexpr int displayHeight = 70;
    static constexpr int sliderY = 32;
    static constexpr int sliderSize = 50;
    static constexpr int rightMargin = 5;
    static constexpr int panelHeight = 80;
    static constexpr int iconSize = 100;
    static constexpr float iconStroke = 4.5f;

    enum ParameterIndex
    {
        attackIndex = QMADSRComponent::attack,
        attackCurveIndex = QMADSRComponent::attackCurve,
        decayIndex = QMADSRComponent::decay,
        decayCurveIndex = QMADSRComponent::decayCurve,
        sustainIndex = QMADSRComponent::sustain,
        releaseIndex = QMADSRComponent::release,
        releaseCurveIndex = QMADSRComponent::releaseCurve
    };

    ADSRModulator(ModulationManager& manager, ModulationComponent* frame);
    ~ADSRModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;
    // From the trigger input: the mono or that voice's envelope restarts from its level (releases). The
    // voice forms without a trigger are the note steps the row passes on: noteOn and noteOff.
    void retrigger(Trigger* trigger) override;
    void retriggerVoice(Trigger* trigger, int voice) override;
    void release() override;
    void releaseVoice(Trigger* trigger, int voice) override;

    // A note start of a voice: its envelope restarts from its level, and the mono one too when the voice
    // is the last started. The row calls these only while no cable reaches the trigger.
    void noteOn(int voice) noexcept;
    void noteOff(int voice) noexcept;
    void setLastStartedVoice(int voice) noexcept;
    int getLastStartedVoice() const noexcept { return lastStartedVoice.load(std::memory_order_relaxed); }
    // True while a cable reaches the trigger input: notes then leave the envelopes alone.
    bool isTriggerPatched() const;

    // --- message thread -------------------------------------------------------------------------------
    juce::Image createIcon(juce::Colour colour) override;
    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;
    void restoreUnlockedDefaults() override;

    QMParameter* getParameter(int index) const noexcept
    {
        return index >= 0 && index < numParameters ? parameters[(size_t)index] : nullptr;
    }
    QMADSRComponent& getDisplay() noexcept { return display; }
    Trigger* getTrigger() const noexcept { return trigger.get(); }
    ModulationSlider* getDurationSlider() const noexcept { return durationSlider.get(); }
    ModulationSlider* getStageSlider(int stage) const noexcept
    {
        return stage >= 0 && stage < 4 ? stageSliders[(size_t)stage].get() : nullptr;
    }
    QMADSR& getMonoEnvelope() noexcept { return monoEnvelope; }
    QMADSR& getVoiceEnvelope(int voice) noexcept;
    float getLastVoiceValue() const noexcept { return lastVoiceValue; }

protected:
    // Places the panel's controls from the given right edge and sizes the panel.
    void finishPanel(int rightEdge);
    // The four stage sliders bound to another parameter list (the Master ADSR's shared one).
    void bindParameters(const std::array<QMParameter*, numParameters>& list);

    std::array<QMParameter*, numParameters> parameters{};
    // The curve parameters this modulator owns; the sliders own the other four.
    std::array<std::unique_ptr<QMParameter>, numParameters> ownedCurves;

private:
    void configure(QMADSR& envelope, float a, float ac, float d, float dc, float s, float r, float rc,
                   float divisor) noexcept;

    std::unique_ptr<Trigger> trigger;
    QMADSRComponent display;
    QMADSR monoEnvelope;
    std::unique_ptr<std::array<QMADSR, numVoices>> voiceEnvelopes;
    std::atomic<int> lastStartedVoice{0};
    float lastVoiceValue = 0.0f;
    std::unique_ptr<ModulationSlider> durationSlider;
    // Attack, decay, sustain, release.
    std::array<std::unique_ptr<ModulationSlider>, 4> stageSliders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ADSRModulator)
};
