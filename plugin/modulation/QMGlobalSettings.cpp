/*
 * Holds the instrument-wide settings as parameters and pushes their values into the processor and
 * its instrument. One list, parameters, drives saving, restoring and resetting; it holds raw
 * pointers both to the settings created here and to processor parameters attached later. Restoring
 * and resetting change the parameters at once, while the apply methods run afterwards from a timer
 * and read the parameters afresh. Until then the processor keeps its old voice, channel and
 * quality settings.
 */
#include "modulation/QMGlobalSettings.h"

#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMInstrument.h"
#include "synth/QMTuningManager.h"

#include <cmath>

namespace
{
std::unique_ptr<QMParameterComboBox> makeCombo(const char* key, float defaultValue,
                                               std::initializer_list<juce::String> items)
{
    auto p = std::make_unique<QMParameterComboBox>(key, defaultValue, static_cast<int>(items.size()), key);
    int i = 0;
    for (const auto& text : items)
        p->setItemText(i++, text);
    p->notAutomatable = true;
    return p;
}
} // namespace

QMGlobalSettings::QMGlobalSettings(QMPluginProcessor& p) : processor(p)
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

    parameters = {midiChannel.get(), voices.get(), onlineQuality.get(), offlineQuality.get(),
                  legatoRate.get()};
}

QMGlobalSettings::~QMGlobalSettings()
{
    // The callback uses this class's members, which are already gone when the base class
    // destructor runs, so the timers are stopped here.
    stopTimer(applyTimer);
    stopTimer(resetTuningTimer);
}

void QMGlobalSettings::attachTransposeParameter(QMParameter* p)
{
    transpose = p;
    if (p != nullptr)
        parameters.push_back(p);
}

void QMGlobalSettings::attachLegatoParameter(QMParameter* p)
{
    legato = p;
    if (p != nullptr)
        parameters.push_back(p);
}

void QMGlobalSettings::attachPhaseRandomizationParameter(QMParameter* p)
{
    if (p != nullptr)
        parameters.push_back(p);
}

void QMGlobalSettings::attachLegatoModulatorsParameter(QMParameter* p)
{
    if (p != nullptr)
        parameters.push_back(p);
}

void QMGlobalSettings::writeToXml(juce::XmlElement& state, bool wholeState) const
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
            state.setAttribute(p->xmlKey + "Scaled", static_cast<double>(p->getScaledValue()));
        }
        if (p->isLocked())
            state.setAttribute(p->xmlKey + "Locked", "1");
    }
}

void QMGlobalSettings::restoreFromXml(const juce::XmlElement& state, bool wholeState)
{
    for (auto* p : parameters)
    {
        if (p->locked || (p->excludedFromPresets && !wholeState))
            continue;
        // The glide mode belongs to the glide time: a locked time keeps its mode.
        if (p == legatoRate.get() && legato != nullptr && legato->locked)
            continue;

        p->lockedInState = state.getBoolAttribute(p->xmlKey + "Locked", false);
        float value;
        if (auto* combo = dynamic_cast<QMParameterComboBox*>(p))
            value = combo->getValueForItemText(state.getStringAttribute(p->xmlKey));
        else
        {
            // The default -1 marks a missing attribute: a setting without a value, or with one
            // that is not finite, keeps its present value, though lockedInState has already been
            // taken from the state.
            const double v = state.getDoubleAttribute(p->xmlKey, -1.0);
            if (v == -1.0 || !std::isfinite(v))
                continue;
            value = static_cast<float>(v);
        }
        p->setValueAndNotify(juce::jlimit(0.0f, 1.0f, value));
    }
    // Starting a timer that is already pending restarts it, so several restores before it fires
    // end in one apply.
    startTimer(applyTimer, 1);
}

void QMGlobalSettings::resetToDefaults()
{
    for (auto* p : parameters)
        if (!p->locked)
            p->resetToDefault();
    startTimer(applyTimer, 1);
    startTimer(resetTuningTimer, 1);
}

int QMGlobalSettings::itemId(const QMParameterComboBox& p)
{
    return p.getItemIndexForValue(p.getValue()) + 1;
}

void QMGlobalSettings::applyVoiceMode()
{
    // Ids 1 and 2 both give one voice, the second with the legato flag on. From 3 on the id sets a
    // power of two: Poly 2 has id 3 and gives 1 << 1 = 2 voices, Poly 16 has id 6 and gives 1 << 4
    // = 16. This relies on the item order set in the constructor.
    const int id = itemId(*voices);
    if (id <= 2)
        processor.setVoiceMode(1, id == 2);
    else
        processor.setVoiceMode(1 << (id - 2), false);
}

void QMGlobalSettings::applyMidiChannel()
{
    if (processor.instrument == nullptr)
        return;
    // Id 1 is MPE and id 2 is all channels, passed as -1. From 3 on the channel is the id less 2:
    // Channel 1 has id 3, Channel 16 has id 18.
    const int id = itemId(*midiChannel);
    if (id == 1)
        processor.instrument->setMidiMode(true, -1);
    else
        processor.instrument->setMidiMode(false, id == 2 ? -1 : id - 2);
}

void QMGlobalSettings::applyOversampling()
{
    // Ids 1 to 4 become the factors 1, 2, 4 and 8: the item 4x has id 3, and 1 << 2 is 4.
    processor.onlineOversampling = 1 << (itemId(*onlineQuality) - 1);
    processor.offlineOversampling = 1 << (itemId(*offlineQuality) - 1);
}

void QMGlobalSettings::applyLegatoRateMode()
{
    if (processor.instrument != nullptr)
        processor.instrument->legatoRate = legatoRate->getScaledValue() != 0.0f;
}

void QMGlobalSettings::applyAllSettings()
{
    applyVoiceMode();
    applyMidiChannel();
    applyOversampling();
    applyLegatoRateMode();
}

void QMGlobalSettings::resetTuning()
{
    if (transpose != nullptr && !transpose->isLocked())
        transpose->resetToDefault();
    if (processor.tuningManager != nullptr)
        processor.tuningManager->resetToDefault();
}

void QMGlobalSettings::timerCallback(int timerId)
{
    stopTimer(timerId);
    if (timerId == applyTimer)
        applyAllSettings();
    else if (timerId == resetTuningTimer)
        resetTuning();
}
