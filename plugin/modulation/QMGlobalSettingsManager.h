#pragma once

#include "gui/QMAlertWindow.h"
#include "gui/controls/QMButton.h"
#include "gui/controls/QMComboBox.h"
#include "gui/controls/QMLabeledSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class QMPluginProcessor;
class QMParameter;
class QMParameterComboBox;
class QMParameterBoolean;
class QMEffectButtonLookAndFeel;
class DynamicSliderLookAndFeel;

// The one-line strip of instrument-wide settings under the modulation row: MIDI channel or MPE, voice mode
// and legato, glide time and mode, legato modulators, realtime and offline oversampling, master
// transposition, the tuning file, unison phase randomisation and the preset browser button. It owns the
// five settings the host never sees and binds to four of the processor's parameters. Settings are saved as
// attributes of the state's root element and, after a restore or reset, applied on the message thread by a
// one-shot timer.
class QMGlobalSettingsManager : public juce::Component,
                                public juce::Slider::Listener,
                                public juce::Button::Listener,
                                public juce::ComboBox::Listener,
                                private juce::MultiTimer
{
public:
    enum TimerId
    {
        applyTimer = 0,
        resetTuningTimer = 1
    };

    static constexpr int resetTuningItem = -3;
    static constexpr float labelFontHeight = 14.0f;
    // The labels' boxes are narrow for their bold texts: squeezed rather than cut.
    static constexpr float labelMinimumScale = 0.5f;
    static constexpr int comboFontSize = 14;
    static constexpr int sliderValueWidth = 40;
    static constexpr int sliderValueHeight = 20;
    static constexpr int sliderValueAbove = 6;
    // A slider's value sits against its bar, a little off it.
    static constexpr int sliderValueRightInset = 2;
    static constexpr int lockGap = 7;
    static constexpr int lockSize = 10;
    static constexpr int sliderLockY = 6;
    static constexpr int controlLockY = 5;
    static constexpr int presetsFromRight = 78;
    // A tuning's name is read in full: its label reaches to the phase button, moved right for it, and the
    // text steps down from the labels' height to a floor, narrowed no further than below, before it is cut.
    static constexpr int tuningNameWidth = 112;
    static constexpr int phaseButtonX = 910;
    static constexpr float tuningNameSmallestHeight = 11.0f;
    static constexpr float tuningNameNarrowest = 0.85f;
    static constexpr int tuningNameLeftInset = 8;
    static constexpr juce::uint32 barColour = 0xff393939;

    explicit QMGlobalSettingsManager(QMPluginProcessor& processor);
    ~QMGlobalSettingsManager() override;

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
    void refreshControls();
    // The label names what sounds (QMTuningManager::getPlayingTuningName); unchanged text is not redrawn.
    void showTuningName();
    void fitTuningName();
    void applyColours();
    // The strip lies on the panel's background, not on a frame: its captions, values and the selectors'
    // texts (on pills of the background's colour) take the scheme's contrast colour, as the row's side strip
    // does.
    void applyTextColours();

    // --- tunings menu ---------------------------------------------------------------------------------
    // Rescans the folders: "Reset to Defaults", then "Factory Tunings" and "User Tunings".
    void buildTuningsMenu();
    // Builds the menu from the tuning folders unless it was built: the first use reads them.
    void ensureTuningsMenu();
    void buildTuningsMenu(const juce::Array<juce::File>& factoryFolders, const juce::File& userFolder);
    void clearTuningsMenu();
    void handleTuningMenuResult(int result);
    // A negative position loads the last file, one past the end the first; nothing without files.
    void loadTuningByIndex(int position);
    // Says why a tuning file was refused (the tuning that played plays on). By default a warning box while
    // the strip is on screen.
    std::function<void(const juce::String& title, const juce::String& message)> showTuningError;
    juce::PopupMenu& getTuningsMenu()
    {
        ensureTuningsMenu();
        return tuningsMenu;
    }
    const std::vector<juce::File>& getTuningFiles()
    {
        ensureTuningsMenu();
        return tuningFiles;
    }
    int getCurrentTuningPosition() const noexcept { return currentTuningPosition; }

    // The timer's work, callable directly where no message loop runs.
    void timerCallback(int timerId) override;
    using juce::MultiTimer::isTimerRunning;

    // --- juce::Component and listeners ---------------------------------------------------------------
    void resized() override;
    // The name's font depends on the look and feel the strip draws with, which comes from its parents.
    void lookAndFeelChanged() override;
    void parentHierarchyChanged() override;
    void paint(juce::Graphics&) override {}
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    // "PRESETS": shows or hides the preset browser of the editor on screen, if one is.
    void showPresetBrowser(bool show);
    void comboBoxChanged(juce::ComboBox* box) override;

    const std::vector<QMParameter*>& getParameters() const noexcept { return parameters; }
    QMParameterComboBox& getVoicesParameter() noexcept { return *voices; }
    QMParameterComboBox& getOnlineQualityParameter() noexcept { return *onlineQuality; }
    QMParameterComboBox& getOfflineQualityParameter() noexcept { return *offlineQuality; }
    QMParameterComboBox& getMidiChannelParameter() noexcept { return *midiChannel; }
    QMParameterBoolean& getLegatoRateParameter() noexcept { return *legatoRate; }

    QMComboBox voicesBox{"Num Voices"};
    QMComboBox onlineBox{"Osc Online Quality"};
    QMComboBox offlineBox{"Osc Offline Quality"};
    QMComboBox midiBox{"MIDI Channel"};
    QMLabeledSlider transposeSlider{"Transposition"};
    QMLabeledSlider legatoSlider{"Legato"};
    QMButton legatoModeButton{"Rate"};
    QMButton presetsButton{"ShowPresetBrowser"};
    QMButton legatoModulatorsButton{"MOD"};
    QMButton phaseButton{"PHZRAND"};
    juce::Label onLabel, offLabel, voicesLabel, tuningNameLabel, legatoLabel, transposeLabel, tuningLabel,
        midiLabel;

private:
    static int itemId(const QMParameterComboBox& p);
    // Loads a file of the tunings list, names what plays, and says why when the file was refused.
    void loadTuning(const juce::File& file);
    void placeLock(QMParamControl& control, const juce::Label& beside, int y);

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

    juce::PopupMenu tuningsMenu;
    juce::File userTuningsFolder;
    juce::Array<juce::File> factoryTuningsFolders;
    std::vector<juce::File> tuningFiles;
    bool tuningsMenuBuilt = false;
    int currentTuningPosition = 0;

    std::unique_ptr<QMEffectButtonLookAndFeel> buttonLook;
    std::unique_ptr<DynamicSliderLookAndFeel> sliderLook;
    // A refusal box still open goes with the strip.
    QMAlertWindow::Owner alertOwner;

    JUCE_DECLARE_WEAK_REFERENCEABLE(QMGlobalSettingsManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMGlobalSettingsManager)
};
