/*
 * Lays out and runs the settings strip: it owns the instrument-wide settings, shows them and the
 * processor's attached parameters in controls, and pushes them into the processor and its
 * instrument. A user's change goes from the control to the parameter and then, where one exists,
 * through an apply method that reads the parameter back. A restore or reset changes the parameters
 * first, and a timer later refreshes the controls and applies the settings. Clicking the tuning
 * name opens a menu built from folders on first use, whose file items are numbered by position in
 * tuningFiles. Menu choices and steps by index both load files through loadTuning, which also
 * updates the shown name.
 */
#include "modulation/QMGlobalSettingsManager.h"

#include "editor/QMPluginEditorWindow.h"
#include "editor/ZeziAudioProcessorEditor.h"

#include "gui/DynamicSliderLookAndFeel.h"
#include "gui/QMAlertWindow.h"
#include "gui/QMEffectButtonLookAndFeel.h"
#include "processor/QMColourScheme.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/presets/QMFileNames.h"
#include "processor/presets/QMPresetName.h"
#include "processor/state/QMXmlReader.h"
#include "synth/QMInstrument.h"
#include "gui/controls/QMFittedFont.h"
#include "synth/QMTuningFolders.h"
#include "synth/QMTuningManager.h"

#include <algorithm>
#include <cmath>

namespace
{
std::unique_ptr<QMParameterComboBox> makeCombo(const char* key, float defaultValue,
                                               std::initializer_list<juce::String> items)
{
    // The apply methods turn item positions into voice counts, channels and factors, so the lists
    // passed in must keep their order.
    auto p = std::make_unique<QMParameterComboBox>(key, defaultValue, static_cast<int>(items.size()), key);
    int i = 0;
    for (const auto& text : items)
        p->setItemText(i++, text);
    p->notAutomatable = true;
    return p;
}
} // namespace

QMGlobalSettingsManager::QMGlobalSettingsManager(QMPluginProcessor& p) : processor(p)
{
    voices = makeCombo("NumberOfVoices", 0.6f, {"Mono", "Legato", "Poly 2", "Poly 4", "Poly 8", "Poly 16"});
    onlineQuality = makeCombo("OnlineQuality", 0.0f, {"1x", "2x", "4x", "8x"});
    offlineQuality = makeCombo("OfflineQuality", 0.0f, {"1x", "2x", "4x", "8x"});

    juce::StringArray channels{"MPE", "All Channels"};
    for (int c = 1; c <= 16; ++c)
        channels.add("Channel " + juce::String(c));
    midiChannel = std::make_unique<QMParameterComboBox>("MIDIChannel", 0.06f, channels.size(), "MIDIChannel");
    for (int i = 0; i < channels.size(); ++i)
        midiChannel->setItemText(i, channels[i]);
    midiChannel->notAutomatable = true;
    midiChannel->excludedFromPresets = true;

    legatoRate = std::make_unique<QMParameterBoolean>("LegatoRate", 0.0f, "", "LegatoRate");
    legatoRate->notAutomatable = true;

    // The unique_ptr members keep ownership of these; the attach methods append the processor's
    // parameters behind them. A setting missing from this list would be neither saved, restored
    // nor reset.
    parameters = {midiChannel.get(), voices.get(), onlineQuality.get(), offlineQuality.get(),
                  legatoRate.get()};

    buttonLook = std::make_unique<QMEffectButtonLookAndFeel>();
    buttonLook->colourScheme = &processor.colourScheme;
    sliderLook = std::make_unique<DynamicSliderLookAndFeel>();
    sliderLook->colourScheme = &processor.colourScheme;

    for (auto [box, parameter] :
         {std::pair{&voicesBox, voices.get()}, std::pair{&onlineBox, onlineQuality.get()},
          std::pair{&offlineBox, offlineQuality.get()}, std::pair{&midiBox, midiChannel.get()}})
    {
        box->getProperties().set("fontSize", comboFontSize);
        box->setParameter(parameter);
        box->addListener(this);
        addAndMakeVisible(*box);
        // The padlock is a child of the strip, not of its box, so placeLock can position it in the
        // strip's own coordinates.
        addAndMakeVisible(*box->lockIndicator);
    }

    for (auto [slider, value] : {std::pair{&transposeSlider, 0.5}, std::pair{&legatoSlider, 0.0}})
    {
        slider->setSliderStyle(juce::Slider::LinearHorizontal);
        slider->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
        // The sliders cover the normalised parameter range, 0 to 1 without steps. Until a
        // parameter is attached, transpose stands in the middle and legato at zero, and a double
        // click returns to the same place.
        slider->setRange(0.0, 1.0, 0.0);
        slider->setValue(value, juce::dontSendNotification);
        slider->setDoubleClickReturnValue(true, value);
        slider->setLookAndFeel(sliderLook.get());
        slider->setColour(juce::Slider::backgroundColourId, juce::Colour(barColour));
        slider->setColour(juce::Slider::trackColourId, juce::Colour(barColour));
        slider->setColour(juce::Slider::thumbColourId, juce::Colours::white);
        slider->label.setFont(juce::Font(labelFontHeight, juce::Font::bold));
        slider->label.setJustificationType(juce::Justification::centredRight);
        slider->label.setBorderSize({1, 0, 1, sliderValueRightInset});
        slider->addListener(this);
        addAndMakeVisible(*slider);
        addAndMakeVisible(slider->label);
        addAndMakeVisible(*slider->lockIndicator);
    }
    transposeSlider.setColour(juce::Slider::rotarySliderFillColourId, juce::Colours::black);

    for (auto* button : {&legatoModeButton, &presetsButton, &legatoModulatorsButton, &phaseButton})
    {
        // With this set, JUCE flips the toggle state before buttonClicked runs, so the handlers
        // there already read the new state.
        button->setClickingTogglesState(true);
        button->setLookAndFeel(buttonLook.get());
        button->addListener(this);
        addAndMakeVisible(*button);
    }
    legatoModeButton.setButtonText("TIME");
    presetsButton.setButtonText("PRESETS");
    legatoModulatorsButton.setButtonText("MOD");
    phaseButton.setButtonText("PHZRAND");
    legatoModeButton.QMParamControl::setParameter(legatoRate.get());
    // On a restore the glide mode follows the legato time's lock, so this button shows no padlock
    // of its own.
    legatoModeButton.lockIndicator->setVisible(false);

    const std::pair<juce::Label*, const char*> labels[] = {
        {&onLabel, "On:"},         {&offLabel, "Off:"},
        {&voicesLabel, "Voices:"}, {&tuningNameLabel, "DEFAULT"},
        {&legatoLabel, "Legato:"}, {&transposeLabel, "Transpose:"},
        {&tuningLabel, "Tuning:"}, {&midiLabel, "MIDI:"}};
    for (auto [label, text] : labels)
    {
        label->setText(text, juce::dontSendNotification);
        label->setFont(juce::Font(labelFontHeight, juce::Font::bold));
        label->setMinimumHorizontalScale(labelMinimumScale);
        addAndMakeVisible(*label);
    }
    tuningNameLabel.setName("Tuning Name");
    tuningNameLabel.setMinimumHorizontalScale(tuningNameNarrowest);
    // The "Tuning:" caption's box reaches into this one: the name keeps clear of the caption's text.
    tuningNameLabel.setBorderSize({1, tuningNameLeftInset, 1, 2});

    const auto voicesTip =
        TRANS("This will select the maximum number of active voices. In Legato mode, only one "
              "voice will be active at a time, but new notes will have a pitch slide applied. "
              "This pitch slide is controlled by the Legato knob.");
    const auto qualityTip = TRANS(
        "This will control the overall quality of the voices by oversampling the rendering callback. If you "
        "are "
        "experiencing aliasing artifacts, try increasing the quality. However, be aware that increasing the "
        "quality will also increase CPU consumption.");
    const auto transposeTip =
        TRANS("Master Transposition: This control will transpose all voices and controls. "
              "This can be useful for tuning this instrument to other instruments or for "
              "transposing entire compositions.");
    const auto legatoTip = TRANS(
        "When legato mode is active, this control will determine how long it takes to slide between notes.");
    voicesLabel.setTooltip(voicesTip);
    voicesBox.setTooltip(voicesTip);
    for (auto* c : {static_cast<juce::SettableTooltipClient*>(&onLabel),
                    static_cast<juce::SettableTooltipClient*>(&offLabel),
                    static_cast<juce::SettableTooltipClient*>(&onlineBox),
                    static_cast<juce::SettableTooltipClient*>(&offlineBox)})
        c->setTooltip(qualityTip);
    midiBox.setTooltip(
        TRANS("This selects the active MIDI Channel that the instrument will respond to. To use "
              "MPE mode properly, you will need a controller and DAW that are MPE compatible. See "
              "the manual for more details."));
    midiLabel.setTooltip(TRANS("Set MIDI Channel."));
    transposeLabel.setTooltip(transposeTip);
    transposeSlider.setTooltip(transposeTip);
    tuningLabel.setTooltip(
        TRANS("This will load a microtuning file to change how the keyboard behaves. These "
              "files are in the .TUN format. To load your own User Tunings, see the manual for "
              "more details on the file paths."));
    legatoModeButton.setTooltip(TRANS("This determines the active behavior mode for Legato. In TIME mode, "
                                      "the Legato slide will take the same "
                                      "amount of time, no matter how far apart the notes are. In RATE mode, "
                                      "the slide time is affected by how "
                                      "far apart the notes are."));
    phaseButton.setTooltip(
        TRANS("Phase Randomization: When enabled, each voice on a unison stack will have its "
              "phase randomized with new notes."));
    legatoModulatorsButton.setTooltip(TRANS(
        "Legato Modulators: When enabled, modulators will not automatically reset on Legato slide notes."));
    legatoLabel.setTooltip(legatoTip);
    legatoSlider.setTooltip(legatoTip);
    presetsButton.setTooltip(TRANS("Show and Hide Preset Browser."));

    // Child components receive the clicks made on them. Listening to nested children as well lets
    // mouseDown and mouseDoubleClick see clicks on the tuning name and the transpose value.
    addMouseListener(this, true);
    // The tunings menu reads its folders when first needed, not while the plug-in loads.
    clearTuningsMenu();

    // Only a strip on screen answers a menu choice with a box; without one the reason waits in the
    // tuning manager.
    showTuningError = [this](const juce::String& title, const juce::String& message)
    {
        if (isShowing())
            QMAlertWindow::showAsync(juce::MessageBoxIconType::WarningIcon, title, message,
                                     {{TRANS("OK"), 0}}, nullptr, &alertOwner, this);
    };
}

QMGlobalSettingsManager::~QMGlobalSettingsManager()
{
    // A pending restore or reset is dropped, because its callback works on controls and parameters
    // this object is about to destroy.
    stopTimer(applyTimer);
    stopTimer(resetTuningTimer);
    removeMouseListener(this);
    for (auto* box : {&voicesBox, &onlineBox, &offlineBox, &midiBox})
        box->removeListener(this);
    for (auto* slider : {&transposeSlider, &legatoSlider})
    {
        slider->removeListener(this);
        // JUCE requires that no component still refers to a look-and-feel when it is deleted.
        // Detaching sliders and buttons here keeps that rule whatever order the members are
        // destroyed in.
        slider->setLookAndFeel(nullptr);
    }
    for (auto* button : {&legatoModeButton, &presetsButton, &legatoModulatorsButton, &phaseButton})
    {
        button->removeListener(this);
        button->setLookAndFeel(nullptr);
    }
    tuningsMenu.setLookAndFeel(nullptr);
}

namespace
{
// Binds a panel control and its padlock to a processor parameter.
template <class Control> void bindControl(Control& control, QMParameter* p)
{
    // The qualified call picks QMParamControl's own setParameter, even for a control type that
    // declares or overrides one itself.
    control.QMParamControl::setParameter(p);
    control.lockIndicator->refresh();
}
} // namespace

void QMGlobalSettingsManager::attachTransposeParameter(QMParameter* p)
{
    // Kept apart from the list because resetTuning needs this parameter by itself. Null clears
    // just this pointer and adds nothing; entries already in parameters stay, so each parameter
    // should be attached once.
    transpose = p;
    if (p == nullptr)
        return;
    bindControl(transposeSlider, p);
    parameters.push_back(p);
}

void QMGlobalSettingsManager::attachLegatoParameter(QMParameter* p)
{
    // Kept for restoreFromXml, which tests this parameter's lock before it touches the glide mode.
    legato = p;
    if (p == nullptr)
        return;
    bindControl(legatoSlider, p);
    parameters.push_back(p);
}

void QMGlobalSettingsManager::attachPhaseRandomizationParameter(QMParameter* p)
{
    if (p == nullptr)
        return;
    bindControl(phaseButton, p);
    parameters.push_back(p);
}

void QMGlobalSettingsManager::attachLegatoModulatorsParameter(QMParameter* p)
{
    if (p == nullptr)
        return;
    bindControl(legatoModulatorsButton, p);
    parameters.push_back(p);
}

void QMGlobalSettingsManager::writeToXml(juce::XmlElement& state, bool wholeState) const
{
    for (auto* p : parameters)
    {
        if (p->excludedFromPresets && !wholeState)
            continue;
        if (auto* combo = dynamic_cast<QMParameterComboBox*>(p))
            state.setAttribute(p->xmlKey, combo->getCurrentValueText(1024));
        else
        {
            state.setAttribute(p->xmlKey, static_cast<double>(p->getValue()));
            // The scaled number is written for information: restoreFromXml reads the plain value
            // alone, so a setting saved at 0.25 comes back as 0.25 whatever its scaling.
            state.setAttribute(p->xmlKey + "Scaled", QMXmlReader::finiteNumber(p->getScaledValue()));
        }
        if (p->isLocked())
            state.setAttribute(p->xmlKey + "Locked", "1");
    }
}

void QMGlobalSettingsManager::restoreFromXml(const juce::XmlElement& state, bool wholeState)
{
    for (auto* p : parameters)
    {
        if (p->locked || (p->excludedFromPresets && !wholeState))
            continue;
        // The glide mode belongs to the glide time: a locked time keeps its mode.
        if (p == legatoRate.get() && legato != nullptr && legato->locked)
            continue;

        // This records the lock found in the state, not the live lock tested above. It is set
        // before the value is read, so it changes even when the state has no usable value and the
        // setting is skipped below.
        p->lockedInState = state.getBoolAttribute(p->xmlKey + "Locked", false);
        float value;
        if (auto* combo = dynamic_cast<QMParameterComboBox*>(p))
        {
            // A setting presets never carry keeps its value when missing: a preset handed to a host as its
            // state has no MIDI channel, and must not switch the instrument to MPE.
            if (p->excludedFromPresets && !state.hasAttribute(p->xmlKey))
                continue;
            value = combo->getValueForItemText(state.getStringAttribute(p->xmlKey));
        }
        else
        {
            // -1 lies outside the 0 to 1 range and so can stand for a missing attribute. Other
            // finite values outside the range are clamped further down: 1.5 becomes 1.
            const double v = state.getDoubleAttribute(p->xmlKey, -1.0);
            if (v == -1.0 || !std::isfinite(v))
                continue;
            value = static_cast<float>(v);
        }
        p->setValueAndNotify(juce::jlimit(0.0f, 1.0f, value));
    }
    // The apply step is left to timerCallback on the message thread. Restores that follow before
    // the timer fires share that one run.
    startTimer(applyTimer, 1);
}

void QMGlobalSettingsManager::resetToDefaults()
{
    for (auto* p : parameters)
        if (!p->locked)
            p->resetToDefault();
    startTimer(applyTimer, 1);
    // The tuning is not in the parameter list, so it needs this second timer. A restore starts
    // only the first one and leaves the tuning alone.
    startTimer(resetTuningTimer, 1);
}

int QMGlobalSettingsManager::itemId(const QMParameterComboBox& p)
{
    // Item indexes count from 0 and ids from 1; the voice, channel and quality steps calculate
    // with ids.
    return p.getItemIndexForValue(p.getValue()) + 1;
}

void QMGlobalSettingsManager::applyVoiceMode()
{
    // Mono and Legato both ask for one voice and differ in the flag. For the others the id gives
    // the exponent: Poly 8 has id 5, and 1 << 3 is 8.
    const int id = itemId(*voices);
    if (id <= 2)
        processor.setVoiceMode(1, id == 2);
    else
        processor.setVoiceMode(1 << (id - 2), false);
}

void QMGlobalSettingsManager::applyMidiChannel()
{
    // Without an instrument the choice stays in the parameter, so this must run again once there
    // is one.
    if (processor.instrument == nullptr)
        return;
    const int id = itemId(*midiChannel);
    // The flag turns MPE on. -1 names no single channel; it goes with MPE and with All Channels,
    // id 2. Channel 10 has id 12 and is passed as 10.
    if (id == 1)
        processor.instrument->setMidiMode(true, -1);
    else
        processor.instrument->setMidiMode(false, id == 2 ? -1 : id - 2);
}

void QMGlobalSettingsManager::applyOversampling()
{
    // The id less 1 is the exponent, so 1x with id 1 gives 1 and 8x with id 4 gives 8.
    processor.onlineOversampling = 1 << (itemId(*onlineQuality) - 1);
    processor.offlineOversampling = 1 << (itemId(*offlineQuality) - 1);
}

void QMGlobalSettingsManager::applyLegatoRateMode()
{
    // The parameter decides, not the button, so this serves clicks and restores alike. The button
    // is updated even without an instrument, and without notification, so that buttonClicked is
    // not run again from here.
    const bool rate = legatoRate->getScaledValue() != 0.0f;
    if (processor.instrument != nullptr)
        processor.instrument->legatoRate = rate;
    legatoModeButton.setToggleState(rate, juce::dontSendNotification);
    legatoModeButton.setButtonText(rate ? "RATE" : "TIME");
}

void QMGlobalSettingsManager::applyAllSettings()
{
    applyVoiceMode();
    applyMidiChannel();
    applyOversampling();
    applyLegatoRateMode();
}

void QMGlobalSettingsManager::resetTuning()
{
    // Transpose is reset here as well as in resetToDefaults because the tuning menu's reset item
    // calls this method alone. A locked transpose keeps its value while the tuning is still reset.
    if (transpose != nullptr && !transpose->isLocked())
        transpose->resetToDefault();
    if (processor.tuningManager != nullptr)
        processor.tuningManager->resetToDefault();
    showTuningName();
}

void QMGlobalSettingsManager::timerCallback(int timerId)
{
    // JUCE timers repeat until stopped. Stopping before the work makes this a single run, yet lets
    // a restore started during the work schedule another, which a stop at the end would cancel.
    stopTimer(timerId);
    if (timerId == applyTimer)
    {
        // The controls take the parameter values first; applyLegatoRateMode then sets the mode
        // button's state and caption once more from the parameter.
        refreshControls();
        applyAllSettings();
    }
    else if (timerId == resetTuningTimer)
        resetTuning();
}

// --- controls ------------------------------------------------------------------------------------------

void QMGlobalSettingsManager::refreshControls()
{
    for (auto* slider : {&transposeSlider, &legatoSlider})
    {
        slider->refreshFromParameter();
        slider->lockIndicator->refresh();
    }
    for (auto* box : {&voicesBox, &onlineBox, &offlineBox, &midiBox})
        box->refreshFromParameter();
    // presetsButton is left out because it has no parameter to read. The caption below is taken
    // from the toggle state, so it must come after this refresh.
    for (auto* button : {&legatoModeButton, &legatoModulatorsButton, &phaseButton})
        button->refreshFromParameter();
    legatoModeButton.setButtonText(legatoModeButton.getToggleState() ? "RATE" : "TIME");
}

void QMGlobalSettingsManager::showTuningName()
{
    if (processor.tuningManager == nullptr)
        return;
    const auto name = processor.tuningManager->getPlayingTuningName();
    // An unchanged name returns early and spares the refitting, so this can be called after every
    // load attempt.
    if (name == tuningNameLabel.getText())
        return;
    tuningNameLabel.setText(name, juce::dontSendNotification);
    fitTuningName();
}

void QMGlobalSettingsManager::lookAndFeelChanged()
{
    fitTuningName();
}

void QMGlobalSettingsManager::parentHierarchyChanged()
{
    // A component without a look-and-feel of its own uses its parent's, so moving the strip to
    // another parent can change the font just as lookAndFeelChanged does.
    fitTuningName();
}

void QMGlobalSettingsManager::fitTuningName()
{
    // The fit is given the full label font each time, not the label's present one, so a short name
    // that follows a long one can return to full size.
    QMFittedFont::fitLabel(tuningNameLabel, juce::Font(labelFontHeight, juce::Font::bold),
                           tuningNameNarrowest, tuningNameSmallestHeight);
}

void QMGlobalSettingsManager::applyColours()
{
    // The constructor sets this colour to black, which stands until this is called with the
    // scheme's line colour.
    transposeSlider.setColour(juce::Slider::rotarySliderFillColourId, processor.colourScheme.lineColour());
}

void QMGlobalSettingsManager::applyTextColours()
{
    const auto text = processor.colourScheme.foregroundColour();
    // The braced list needs one element type, so the sliders' value labels, which have a type of
    // their own, are cast to juce::Label.
    for (juce::Label* label :
         {&onLabel, &offLabel, &voicesLabel, &tuningNameLabel, &legatoLabel, &transposeLabel, &tuningLabel,
          &midiLabel, static_cast<juce::Label*>(&transposeSlider.label),
          static_cast<juce::Label*>(&legatoSlider.label)})
        label->setColour(juce::Label::textColourId, text);
    // The selectors' pills take the background's colour: the skin's panel text would vanish on the light one.
    for (auto* box : {&voicesBox, &onlineBox, &offlineBox, &midiBox})
        box->setOwnTextColour(text);
}

void QMGlobalSettingsManager::placeLock(QMParamControl& control, const juce::Label& beside, int y)
{
    // The padlock goes to the left of the caption, not of the control, so the caption must have
    // its bounds before this is called.
    control.lockIndicator->setBounds(beside.getX() - lockGap, y, lockSize, lockSize);
}

void QMGlobalSettingsManager::resized()
{
    struct Place
    {
        juce::Component* component;
        int x, y, w, h;
    };
    // Positions are fixed pixels in the strip's coordinates and do not follow its width; the
    // presets button below is the exception, being placed from the right edge.
    const Place places[] = {
        {&midiLabel, 16, 0, 48, 20},
        {&midiBox, 44, 0, 80, 20},
        {&voicesLabel, 122, 0, 48, 20},
        {&voicesBox, 162, 0, 60, 20},
        {&legatoLabel, 220, 0, 40, 20},
        {&legatoSlider, 290, 6, 60, 8},
        {&legatoModeButton, 356, 2, 40, 16},
        {&legatoModulatorsButton, 404, 2, 40, 16},
        {&onLabel, 462, 0, 38, 20},
        {&onlineBox, 486, 0, 40, 20},
        {&offLabel, 516, 0, 38, 20},
        {&offlineBox, 540, 0, 40, 20},
        {&transposeLabel, 578, 0, 60, 20},
        {&transposeSlider, 666, 7, 60, 8},
        {&tuningLabel, 754, 0, 60, 20},
        {&tuningNameLabel, 794, 0, tuningNameWidth, 20},
        {&phaseButton, phaseButtonX, 2, 60, 16},
    };
    for (const auto& p : places)
        p.component->setBounds(p.x, p.y, p.w, p.h);
    fitTuningName();
    presetsButton.setBounds(getWidth() - presetsFromRight, 2, 60, 16);

    // The value boxes are placed from the sliders' positions, so this has to follow the table
    // above, and the caption insets below have to follow this.
    for (auto* slider : {&transposeSlider, &legatoSlider})
        slider->label.setBounds(slider->getX() - sliderValueWidth, slider->getY() - sliderValueAbove,
                                sliderValueWidth, sliderValueHeight);
    // The "Legato:" and "Transpose:" boxes reach into their sliders' value boxes: each caption draws its
    // text edge to edge in the part left of the value, so caption and value never run together.
    for (auto [caption, slider] :
         {std::pair{&legatoLabel, &legatoSlider}, std::pair{&transposeLabel, &transposeSlider}})
    {
        // The legato caption ends at 220 + 40 = 260 and its slider starts at 290, so the inset is
        // the value box's width less 30, held between 0 and the caption's width of 40. A value box
        // that starts right of the caption gives 0.
        const int overlap = juce::jlimit(0, caption->getWidth(), caption->getRight() - slider->label.getX());
        caption->setBorderSize({1, 0, 1, overlap});
    }

    placeLock(transposeSlider, transposeLabel, sliderLockY);
    placeLock(legatoSlider, legatoLabel, controlLockY);
    placeLock(voicesBox, voicesLabel, controlLockY);
    placeLock(onlineBox, onLabel, controlLockY);
    placeLock(offlineBox, offLabel, controlLockY);
    placeLock(midiBox, midiLabel, controlLockY);
}

// --- listeners -----------------------------------------------------------------------------------------

void QMGlobalSettingsManager::comboBoxChanged(juce::ComboBox* box)
{
    // The box's choice is written first: the apply steps read the parameters.
    for (auto* own : {&voicesBox, &onlineBox, &offlineBox, &midiBox})
        if (box == own)
            own->sendValueToParameter();
    if (box == &voicesBox)
        applyVoiceMode();
    else if (box == &midiBox)
        applyMidiChannel();
    else if (box == &onlineBox || box == &offlineBox)
        applyOversampling();
}

void QMGlobalSettingsManager::sliderValueChanged(juce::Slider* slider)
{
    // No apply step follows: these parameters belong to the processor, and the strip just writes
    // them.
    if (slider == &transposeSlider)
        transposeSlider.sendValueToParameter();
    else if (slider == &legatoSlider)
        legatoSlider.sendValueToParameter();
}

void QMGlobalSettingsManager::buttonClicked(juce::Button* button)
{
    if (button == &legatoModeButton)
    {
        // The parameter must be written first, because applyLegatoRateMode reads it to set the
        // instrument and the caption.
        legatoModeButton.sendValueToParameter();
        applyLegatoRateMode();
    }
    else if (button == &legatoModulatorsButton)
        legatoModulatorsButton.sendValueToParameter();
    else if (button == &phaseButton)
        phaseButton.sendValueToParameter();
    else if (button == &presetsButton)
        showPresetBrowser(presetsButton.getToggleState());
}

void QMGlobalSettingsManager::showPresetBrowser(bool show)
{
    // There may be no open editor, or one of another type. The casts then give null and the
    // request is dropped.
    auto* window = dynamic_cast<QMPluginEditorWindow*>(processor.getActiveEditor());
    auto* editor =
        window != nullptr ? dynamic_cast<ZeziAudioProcessorEditor*>(window->getEditorComponent()) : nullptr;
    if (editor != nullptr)
        editor->setPresetBrowserShown(show);
}

void QMGlobalSettingsManager::mouseDown(const juce::MouseEvent& e)
{
    // The event may come from a child and carry that child's coordinates, so it is converted to
    // the strip's before the label's bounds are tested.
    const auto position = e.getEventRelativeTo(this).getPosition();
    if (!tuningNameLabel.getBounds().contains(position))
        return;
    ensureTuningsMenu();
    // Set at each opening, so the menu follows a look-and-feel changed since the last time.
    tuningsMenu.setLookAndFeel(&getLookAndFeel());
    // The menu is asynchronous and can outlive the strip, for example when the editor closes while
    // it is open. The weak reference turns a late result into a no-op.
    juce::WeakReference<QMGlobalSettingsManager> self(this);
    tuningsMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&tuningNameLabel),
                              [self](int result)
                              {
                                  if (auto* panel = self.get())
                                      panel->handleTuningMenuResult(result);
                              });
}

void QMGlobalSettingsManager::mouseDoubleClick(const juce::MouseEvent& e)
{
    auto& label = transposeSlider.label;
    // The hit test uses the strip's coordinates, so a double click elsewhere, on the slider itself
    // for instance, does not open the text editor.
    if (!label.getBounds().contains(e.getEventRelativeTo(this).getPosition()))
        return;
    if (!label.isEnabled() ||
        (label.getParentComponent() != nullptr && !label.getParentComponent()->isEnabled()) ||
        e.mods.isRightButtonDown())
        return;
    label.showEditor();
}

// --- tunings -------------------------------------------------------------------------------------------

namespace
{
void addFolderToMenu(const QMFolderWalk::Folder& folder, juce::PopupMenu& menu,
                     std::vector<juce::File>& files)
{
    // Walks the folder depth first and adds entries in the order given. Nested folders share the
    // one files list, which keeps ids unique across sub-menus.
    for (const auto& entry : folder.entries)
    {
        if (entry.folder != nullptr)
        {
            // The sub-menu is filled before it is added because addSubMenu takes it by value;
            // items put in afterwards would not appear.
            juce::PopupMenu sub;
            addFolderToMenu(*entry.folder, sub, files);
            menu.addSubMenu(QMFileNames::shownFileName(entry.file), sub);
        }
        else
        {
            // The file is stored first, so its id is the new list size: the first file gets id 1
            // and sits at position 0. Ids therefore never use 0, which JUCE returns for a
            // dismissed menu.
            files.push_back(entry.file);
            menu.addItem((int)files.size(), QMFileNames::shownName(entry.file));
        }
    }
}
} // namespace

void QMGlobalSettingsManager::buildTuningsMenu()
{
    auto user = QMTuningFolders::userFolder();
    // A default File means there is no user folder path, so nothing is created for it.
    if (user != juce::File() && !user.exists())
        user.createDirectory();
    buildTuningsMenu(QMTuningFolders::factoryFolders(), user);
}

void QMGlobalSettingsManager::buildTuningsMenu(const juce::Array<juce::File>& factoryFolders,
                                               const juce::File& userFolder)
{
    factoryTuningsFolders = factoryFolders;
    userTuningsFolder = userFolder;
    clearTuningsMenu();
    // Set even if the folders turn out to hold no files, so ensureTuningsMenu does not search them
    // again at every click.
    tuningsMenuBuilt = true;

    auto roots = factoryFolders;
    roots.add(userFolder);
    // The walk's root numbers follow this order: with two factory folders these are roots 0 and 1,
    // and the user folder is root 2. Factory files thus come before user files in tuningFiles.
    const auto walk = QMTuningFolders::walk(roots);
    juce::PopupMenu factory, user;
    for (int i = 0; i < factoryFolders.size(); ++i)
        addFolderToMenu(walk.getRoot(i), factory, tuningFiles);
    addFolderToMenu(walk.getRoot(factoryFolders.size()), user, tuningFiles);
    tuningsMenu.addSubMenu("Factory Tunings", factory);
    tuningsMenu.addSubMenu("User Tunings", user);
}

void QMGlobalSettingsManager::ensureTuningsMenu()
{
    if (!tuningsMenuBuilt)
        buildTuningsMenu();
}

void QMGlobalSettingsManager::clearTuningsMenu()
{
    // List and menu are emptied together, because the ids in the menu are positions in the list.
    tuningFiles.clear();
    tuningsMenu.clear();
    // This id must be negative: handleTuningMenuResult takes positive results for files, and 0
    // means nothing was chosen.
    tuningsMenu.addItem(resetTuningItem, "Reset to Defaults");
}

void QMGlobalSettingsManager::loadTuningByIndex(int position)
{
    ensureTuningsMenu();
    // Without any file there is nothing to load.
    if (tuningFiles.empty())
        return;
    // Stepping past either end wraps to the other: with 5 files, -1 becomes 4 and 5 becomes 0. It
    // is not a modulo, so 7 also becomes 0.
    const int n = (int)tuningFiles.size();
    if (position < 0)
        position = n - 1;
    else if (position >= n)
        position = 0;
    // The position moves before the load and stays moved if that fails, so a file that cannot be
    // loaded does not hold up further stepping.
    currentTuningPosition = position;
    loadTuning(tuningFiles[(size_t)position]);
}

void QMGlobalSettingsManager::handleTuningMenuResult(int result)
{
    if (result > 0)
    {
        // Undoes the offset from addFolderToMenu: id 3 is position 2. An id beyond the list falls
        // back to the first file, and an empty list loads nothing.
        int position = result - 1;
        if (position >= (int)tuningFiles.size())
            position = 0;
        currentTuningPosition = position;
        if (!tuningFiles.empty())
            loadTuning(tuningFiles[(size_t)position]);
        else
            showTuningName();
    }
    else if (result == resetTuningItem)
        resetTuning();
}

void QMGlobalSettingsManager::loadTuning(const juce::File& file)
{
    auto* manager = processor.tuningManager.get();
    // The order of tests matters: the error text is read only after a failed attempt. A failure
    // without a text, or without a showTuningError callback, shows no message.
    if (manager != nullptr && !manager->loadTuningFile(file) && manager->getLastError().isNotEmpty() &&
        showTuningError)
    {
        showTuningError(TRANS("Tuning Not Loaded"),
                        "'" + QMPresetName::forMessage(QMFileNames::shownName(file)) +
                            "' was not loaded; the tuning stays '" +
                            QMPresetName::forMessage(manager->getPlayingTuningName()) + "'.\n\n" +
                            manager->getLastError());
    }
    // Runs after success and failure alike, so the label shows what is playing and not what was
    // chosen.
    showTuningName();
}
