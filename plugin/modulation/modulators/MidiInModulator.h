#pragma once

#include "modulation/Modulator.h"

#include <cstdint>
#include <memory>

class EffectIconButton;
class QMComboBox;
class QMKeyboardManager;

// Modulator type 23, "MIDI Input": nine outputs from the note data of the voices (note, velocity, mod
// wheel, bend, pressure, timbre, voice number, a note-on gate and release velocity), following the most
// recent note for the instrument and each voice's own note per voice. Its panel shows the on-screen
// keyboard with its latch switch and the instrument's two pitch-bend range selectors.
class MidiInModulator : public Modulator, public juce::ComboBox::Listener
{
public:
    static constexpr int typeNumber = 23;
    static constexpr int numOutputs = 9;
    enum Output
    {
        noteOutput,
        velocityOutput,
        modWheelOutput,
        bendOutput,
        pressureOutput,
        timbreOutput,
        voiceOutput,
        gateOutput,
        releaseOutput
    };
    static constexpr float voiceStep = 0.0625f;
    static constexpr int maxBendRange = 48;
    static constexpr int defaultBendId = 13;

    // Panel geometry.
    static constexpr int keyboardWidth = 420;
    static constexpr int keyboardHeight = 80;
    static constexpr int keyboardDrop = 10;
    static constexpr int selectorWidth = 40;
    static constexpr int selectorHeight = 20;
    static constexpr float selectorFontSize = 14.0f;

    MidiInModulator(ModulationManager& manager, ModulationComponent* frame);
    ~MidiInModulator() override;

    // --- audio thread ---------------------------------------------------------------------------------
    float getNextValue(QMVoiceRecord& input) override;
    float getNextValueForVoice(QMVoiceRecord& input, int voice) override;
    // The latch follower: the keyboard takes the LATCH switch's state on the message thread.
    void refreshParameters() override;
    int getNumOutputs() const override { return numOutputs; }

    // --- message thread -------------------------------------------------------------------------------
    void setMinimised(bool shouldBeMinimised, bool force) override;
    juce::Image createIcon(juce::Colour colour) override;
    void resetToDefaults() override;
    void restoreUnlockedDefaults() override;
    void writeToXml(juce::XmlElement& element) override;
    void readFromXml(juce::XmlElement& element) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    // The instrument's bend ranges from the selectors: item id - 1 semitones each way.
    void applyPitchBendRanges();

    QMComboBox& getBendUpSelector() const noexcept { return *bendUp; }
    QMComboBox& getBendDownSelector() const noexcept { return *bendDown; }
    EffectIconButton& getLatchButton() const noexcept { return *latchButton; }
    QMKeyboardManager& getKeyboardHolder() const noexcept { return keyboard; }

private:
    // Both selectors at 12 semitones, without notification.
    void selectDefaultRanges();

    QMKeyboardManager& keyboard;
    std::unique_ptr<EffectIconButton> latchButton;
    std::unique_ptr<QMComboBox> bendDown;
    std::unique_ptr<QMComboBox> bendUp;
    std::int32_t lastNoteCounter = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MidiInModulator)
};
