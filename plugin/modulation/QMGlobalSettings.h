#pragma once

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class QMPluginProcessor;
class QMParameter;
class QMParameterComboBox;
class QMParameterBoolean;

// The instrument-wide settings of the modulation row's settings strip, without the strip: MIDI channel or
// MPE, voice mode, realtime and offline oversampling and the legato glide mode, plus the processor's
// "Transpose", "Legato", "RandUniPhz" and "LegatoMod" once attached. They are saved as attributes of the
// state's root element and, after a restore or reset, applied on the message thread by a one-shot timer.
class QMGlobalSettings : private juce::MultiTimer
{
public:
    enum TimerId
    {
        applyTimer = 0,
        resetTuningTimer = 1
    };

    explicit QMGlobalSettings(QMPluginProcessor& processor);
    ~QMGlobalSettings() override;

    void attachTransposeParameter(QMParameter* p);
    void attachLegatoParameter(QMParameter* p);
    void attachPhaseRandomizationParameter(QMParameter* p);
    void attachLegatoModulatorsParameter(QMParameter* p);

    // Combo boxes by item text; others by value and value + "Scaled"; key + "Locked" when locked.
    // "MIDIChannel" is written only with the whole state, never into presets.
    void writeToXml(juce::XmlElement& state, bool wholeState) const;
    // Reads every unlocked setting back, then schedules applyAllSettings on the message thread.
    void restoreFromXml(const juce::XmlElement& state, bool wholeState);
    // Every unlocked setting to its default, then schedules applyAllSettings and resetTuning.
    void resetToDefaults();

    // Message thread.
    void applyVoiceMode();
    void applyMidiChannel();
    void applyOversampling();
    void applyLegatoRateMode();
    void applyAllSettings();
    void resetTuning();

    // The timer's work, callable directly where no message loop runs.
    void timerCallback(int timerId) override;
    using juce::MultiTimer::isTimerRunning;

    const std::vector<QMParameter*>& getParameters() const noexcept { return parameters; }
    QMParameterComboBox& getVoicesParameter() noexcept { return *voices; }
    QMParameterComboBox& getOnlineQualityParameter() noexcept { return *onlineQuality; }
    QMParameterComboBox& getOfflineQualityParameter() noexcept { return *offlineQuality; }
    QMParameterComboBox& getMidiChannelParameter() noexcept { return *midiChannel; }
    QMParameterBoolean& getLegatoRateParameter() noexcept { return *legatoRate; }

private:
    static int itemId(const QMParameterComboBox& p);

    QMPluginProcessor& processor;
    std::unique_ptr<QMParameterComboBox> voices;
    std::unique_ptr<QMParameterComboBox> onlineQuality;
    std::unique_ptr<QMParameterComboBox> offlineQuality;
    std::unique_ptr<QMParameterComboBox> midiChannel;
    std::unique_ptr<QMParameterBoolean> legatoRate;
    QMParameter* transpose = nullptr;
    QMParameter* legato = nullptr;
    // Saved, restored and reset in this order.
    std::vector<QMParameter*> parameters;
};
