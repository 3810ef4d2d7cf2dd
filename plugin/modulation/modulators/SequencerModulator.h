#pragma once

#include "gam/RNGMulCon.h"
#include "modulation/ModulationSlider.h"
#include "modulation/ModulatorLFO.h"

#include <array>
#include <memory>

class QMComboBox;
class QMSteppedSequencer;

// The base of the two sequencers: the LFO's rate moves a 16-step pattern one step per cycle, TRIG steps it,
// RES. sends it back to START; LENGTH and START set the window and the selector the movement. The pattern
// and the movement type are saved under "sequencerSettings". Positions change only on the audio thread:
// what the message thread changes about them goes through the row's request queue.
class SequencerModulator : public ModulatorLFO, public juce::ComboBox::Listener
{
public:
    static constexpr float frequencyStart = 0.7f;
    static constexpr int numSteps = 16;
    static constexpr int resetX = 21;
    static constexpr int selectorWidth = 90;
    static constexpr int selectorHeight = 20;
    static constexpr int selectorY = 6;
    static constexpr int selectorGap = 9;
    static constexpr float windowRandomMinimum = 0.1f;
    static constexpr float windowRandomMaximum = 0.9f;
    static constexpr const char* settingsTag = "sequencerSettings";
    static constexpr const char* incrementPinName = "IncrementTrigger";

    SequencerModulator(ModulationManager& manager, ModulationComponent* frame);
    ~SequencerModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    void refreshParameters() override;
    void refreshParametersForVoice(int voice) override;
    void retrigger(Trigger* source) override;
    void retriggerVoice(Trigger* source, int voice) override;
    void resetPhase() override;
    void resetPhaseForVoice(int voice) override;
    void setDomain(gam::Domain& domain) override;

    // --- message thread -------------------------------------------------------------------------------
    void resetToDefaults() override;
    void randomize() override;
    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;
    void applyColours() override;
    void setMinimised(bool shouldBeMinimised, bool force) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    juce::Image createIcon(juce::Colour colour) override;

    // Selects the type without notification and has the audio side restart every playhead for it.
    void selectMovementType(int type);

    QMComboBox& getMovementSelector() const noexcept { return *selector; }
    Trigger& getResetTrigger() const noexcept { return *resetTrigger; }
    ModulationSlider& getLengthSlider() const noexcept { return *lengthSlider; }
    ModulationSlider& getStartSlider() const noexcept { return *startSlider; }
    gam::RNGMulCon& getMovementGenerator() noexcept { return movementGenerator; }
    const Accumulator& getMonoClock() const noexcept { return monoClock; }

    static constexpr int iconSize = 100;

protected:
    // The pattern's display, which holds the playheads.
    virtual QMSteppedSequencer& model() = 0;
    // After the mono or a voice's playhead moved or restarted (a restart by resetPhase with jump set).
    virtual void landed(bool jump) = 0;
    virtual void landedVoice(int voice, bool jump) = 0;
    // The type's own refresh steps.
    virtual void refreshOwn() {}
    virtual void refreshOwnForVoice(int voice) { juce::ignoreUnused(voice); }
    // "values": one token per step; and reading one token into step i.
    virtual juce::String valueText(int step) const = 0;
    virtual void readValue(int step, const juce::String& token) = 0;

    // Steps the clock, and the pattern when it wrapped.
    void tickClock();
    void tickVoiceClock(int voice);
    bool isMonoPanel() const;
    bool isBipolarSwitchOn() const;
    // Lays out the knobs, switches and selector, then puts the display right of its neighbour at y; the
    // panel's width ends after it.
    void finishSequencerPanel(juce::Component& display, const juce::Component& leftNeighbour, int y);


    std::unique_ptr<Trigger> resetTrigger;
    std::unique_ptr<QMComboBox> selector;
    std::unique_ptr<ModulationSlider> lengthSlider;
    std::unique_ptr<ModulationSlider> startSlider;
    Accumulator monoClock;
    std::array<Accumulator, numVoices> voiceClocks;

private:
    static void applyMovementType(void* sequencer, std::int32_t type) noexcept;
    static int windowStart(float start) noexcept;
    static int windowLength(float length) noexcept;

    gam::RNGMulCon movementGenerator;
    juce::Component* display = nullptr;
    int expandedWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SequencerModulator)
};
