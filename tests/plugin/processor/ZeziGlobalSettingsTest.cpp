/*
 * Checks how the global settings are chosen, saved, restored and reset, and when they reach the
 * instrument. A choice is first held as a parameter value; a restore or reset changes those values
 * at once and leaves the work on voices, MIDI mode and oversampling to a timer. No message loop
 * runs the timers here, so runPendingSettings fires them by hand between a restore and the checks
 * on the instrument. State goes through the processor's own binary form in one test and straight
 * through XML in the others, where single attributes are added or changed.
 */
#include "plugin/processor/SineVoiceProcessor.h"

#include "modulation/QMGlobalSettingsManager.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "synth/QMTuningManager.h"

#include <gtest/gtest.h>

namespace
{
QMGlobalSettingsManager& settingsOf(ZeziAudioProcessor& p)
{
    return p.modulationManager->getGlobalSettings();
}

void select(QMParameterComboBox& combo, const juce::String& item)
{
    // The combo takes a normalised value, so the text is looked up first. Reading the text back
    // catches a misspelt item, though a failed ASSERT here returns only from this helper and the
    // calling test goes on.
    combo.setValue(combo.getValueForItemText(item));
    ASSERT_EQ(combo.getCurrentValueText(100), item);
}

// Applies what a restore or reset scheduled, as the message thread's timer would.
void runPendingSettings(ZeziAudioProcessor& p)
{
    auto& s = settingsOf(p);
    // Only timers that are running are fired, so a setting that was never scheduled stays
    // unapplied and its test fails. The callback is expected to stop its own timer.
    for (const int id : {QMGlobalSettingsManager::applyTimer, QMGlobalSettingsManager::resetTuningTimer})
        if (s.isTimerRunning(id))
            s.timerCallback(id);
}

std::unique_ptr<juce::XmlElement> stateOf(ZeziAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation(block);
    // The XML is read out of the host's binary block and belongs to the caller. It is null if the
    // block does not hold XML in JUCE's format, so test it before use.
    return juce::AudioProcessor::getXmlFromBinary(block.getData(), static_cast<int>(block.getSize()));
}

void restore(ZeziAudioProcessor& p, const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary(xml, block);
    p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}
} // namespace

TEST(ZeziGlobalSettings, NewInstanceShowsTheDefaults)
{
    SineVoiceProcessor p;
    auto& s = settingsOf(p);
    EXPECT_EQ(s.getMidiChannelParameter().getCurrentValueText(100), "All Channels");
    EXPECT_EQ(s.getVoicesParameter().getCurrentValueText(100), "Poly 4");
    EXPECT_EQ(s.getOnlineQualityParameter().getCurrentValueText(100), "1x");
    EXPECT_EQ(s.getOfflineQualityParameter().getCurrentValueText(100), "1x");
    EXPECT_EQ(s.getLegatoRateParameter().getScaledValue(), 0.0f);
    // The strip's own five, then the processor's four.
    juce::StringArray keys;
    for (auto* q : s.getParameters())
        keys.add(q->xmlKey);
    // The order matters as well as the names: the loop below relies on the strip's own settings
    // being the first five entries.
    EXPECT_EQ(keys.joinIntoString(","), "MIDIChannel,NumberOfVoices,OnlineQuality,OfflineQuality,LegatoRate,"
                                        "Transpose,Legato,RandUniPhz,LegatoMod");
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(s.getParameters()[(size_t)i]->isAutomatable());
}

TEST(ZeziGlobalSettings, TheStateCarriesVoicesMidiModeAndOversampling)
{
    SineVoiceProcessor source;
    auto& s = settingsOf(source);
    // Every value differs from its default, so a setting that was not carried over cannot pass by
    // chance.
    select(s.getVoicesParameter(), "Poly 16");
    select(s.getMidiChannelParameter(), "Channel 3");
    select(s.getOnlineQualityParameter(), "4x");
    select(s.getOfflineQualityParameter(), "8x");
    s.getLegatoRateParameter().setValue(1.0f);
    const auto xml = stateOf(source);
    ASSERT_NE(xml, nullptr);
    // Choices are stored by their text and not by an index, while number parameters use an
    // attribute ending in "Scaled".
    EXPECT_EQ(xml->getStringAttribute("NumberOfVoices"), "Poly 16");
    EXPECT_EQ(xml->getStringAttribute("MIDIChannel"), "Channel 3");
    EXPECT_EQ(xml->getStringAttribute("OnlineQuality"), "4x");
    EXPECT_EQ(xml->getDoubleAttribute("LegatoRateScaled"), 1.0);
    EXPECT_TRUE(xml->hasAttribute("TransposeScaled"));

    SineVoiceProcessor target;
    restore(target, *xml);
    auto& t = settingsOf(target);
    EXPECT_TRUE(t.isTimerRunning(QMGlobalSettingsManager::applyTimer))
        << "applied later, on the message thread";
    // The restore has already happened, yet the pool still has its default four voices; it grows
    // to 16 only when the timer fires.
    EXPECT_EQ(target.instrument->getNumVoices(), 4);

    runPendingSettings(target);
    EXPECT_FALSE(t.isTimerRunning(QMGlobalSettingsManager::applyTimer)) << "one shot";
    EXPECT_EQ(target.instrument->getNumVoices(), 16);
    EXPECT_TRUE(target.instrument->isLegacyModeEnabled());
    // The end of a JUCE range is exclusive, so 3 to 4 means channel 3 alone.
    EXPECT_EQ(target.instrument->getLegacyModeChannelRange(), juce::Range<int>(3, 4));
    EXPECT_EQ(target.onlineOversampling.load(), 4);
    EXPECT_EQ(target.offlineOversampling.load(), 8);
    EXPECT_TRUE(target.instrument->legatoRate.load());
}

TEST(ZeziGlobalSettings, VoiceAndMidiChoicesApplyAsTheStripDefines)
{
    struct Case
    {
        const char* voices;
        int count;
        bool legato;
    };
    // One processor runs through all the cases, so the pool has to shrink as well as grow (16 down
    // to 4 at the end). Mono and Legato both have one voice and are told apart by the legato flag.
    const Case cases[] = {{"Mono", 1, false},   {"Legato", 1, true},    {"Poly 2", 2, false},
                          {"Poly 8", 8, false}, {"Poly 16", 16, false}, {"Poly 4", 4, false}};
    SineVoiceProcessor p;
    auto& s = settingsOf(p);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.voices);
        select(s.getVoicesParameter(), c.voices);
        s.applyVoiceMode();
        EXPECT_EQ(p.instrument->getNumVoices(), c.count);
        EXPECT_EQ(p.instrument->legatoMode.load(), c.legato);
        EXPECT_EQ(p.instrument->monophonic.load(), c.count == 1);
    }

    select(s.getMidiChannelParameter(), "MPE");
    s.applyMidiChannel();
    EXPECT_FALSE(p.instrument->isLegacyModeEnabled());
    EXPECT_TRUE(p.tuningManager->mpeMode.load());
    // The lower zone takes all 15 channels beside its master, so the whole MIDI range serves one
    // MPE instrument. The tuning manager's flag has to change together with the instrument's mode,
    // in both directions.
    EXPECT_EQ(p.instrument->getZoneLayout().getLowerZone().numMemberChannels, 15);

    select(s.getMidiChannelParameter(), "All Channels");
    s.applyMidiChannel();
    EXPECT_TRUE(p.instrument->isLegacyModeEnabled());
    EXPECT_FALSE(p.tuningManager->mpeMode.load());
    EXPECT_EQ(p.instrument->getLegacyModeChannelRange(), juce::Range<int>(1, 17));
}

TEST(ZeziGlobalSettings, PresetsLeaveTheMidiChannelAndMissingVoicesMeanMono)
{
    SineVoiceProcessor p;
    auto& s = settingsOf(p);
    select(s.getMidiChannelParameter(), "Channel 7");

    juce::XmlElement preset("ZARNSETTINGS");
    // The second argument tells a whole state (true) from a preset (false); a preset is written
    // without the MIDI channel.
    s.writeToXml(preset, false);
    EXPECT_FALSE(preset.hasAttribute("MIDIChannel"));

    // Even a preset that does name a channel must not change it: the player's Channel 7 stays.
    preset.setAttribute("MIDIChannel", "MPE");
    s.restoreFromXml(preset, false);
    runPendingSettings(p);
    EXPECT_EQ(s.getMidiChannelParameter().getCurrentValueText(100), "Channel 7");
    EXPECT_EQ(p.instrument->getLegacyModeChannelRange(), juce::Range<int>(7, 8));

    // A preset handed over as a whole state (as hosts load preset files) keeps the channel too.
    juce::XmlElement bare("ZARNSETTINGS");
    // Missing attributes are treated differently here: without NumberOfVoices the voices fall to
    // item 0, Mono, but without MIDIChannel the channel is kept.
    s.restoreFromXml(bare, true);
    runPendingSettings(p);
    EXPECT_EQ(s.getVoicesParameter().getCurrentValueText(100), "Mono") << "missing: item 0";
    EXPECT_EQ(s.getMidiChannelParameter().getCurrentValueText(100), "Channel 7");
    EXPECT_EQ(p.instrument->getNumVoices(), 1);

    // An attribute that is present but matches no item is not the same as a missing one: it
    // selects item 0, which is MPE for this setting.
    bare.setAttribute("MIDIChannel", "Channel 99");
    s.restoreFromXml(bare, true);
    runPendingSettings(p);
    EXPECT_EQ(s.getMidiChannelParameter().getCurrentValueText(100), "MPE") << "unmatched: item 0";
}

TEST(ZeziGlobalSettings, LocksAreWrittenAndKeepTheirValues)
{
    SineVoiceProcessor p;
    auto& s = settingsOf(p);
    auto& voices = s.getVoicesParameter();
    select(voices, "Poly 8");
    voices.locked = true;
    juce::XmlElement state("ZARNSETTINGS");
    s.writeToXml(state, true);
    EXPECT_EQ(state.getStringAttribute("NumberOfVoicesLocked"), "1");
    // A lock is written only when it is set, so an unlocked setting adds no attribute.
    EXPECT_FALSE(state.hasAttribute("OnlineQualityLocked"));

    state.setAttribute("NumberOfVoices", "Poly 2");
    state.setAttribute("OnlineQuality", "2x");
    s.restoreFromXml(state, true);
    // The state asks for Poly 2 and 2x. The lock holds the voices at Poly 8, while the unlocked
    // quality follows, so one restore shows both behaviours.
    EXPECT_EQ(voices.getCurrentValueText(100), "Poly 8");
    EXPECT_EQ(s.getOnlineQualityParameter().getCurrentValueText(100), "2x");

    // A locked glide time keeps its mode as well.
    p.legatoParameter->locked = true;
    state.setAttribute("LegatoRate", 1.0);
    s.restoreFromXml(state, true);
    EXPECT_EQ(s.getLegatoRateParameter().getScaledValue(), 0.0f);
}

TEST(ZeziGlobalSettings, ResetReturnsUnlockedSettingsAndTheTransposition)
{
    SineVoiceProcessor p;
    auto& s = settingsOf(p);
    select(s.getOnlineQualityParameter(), "8x");
    select(s.getVoicesParameter(), "Poly 16");
    s.getVoicesParameter().locked = true;
    p.transposeParameter->setValue(0.75f);

    s.resetToDefaults();
    // The reset schedules its tuning part, so the pending timers have to run before the
    // transposition is compared.
    EXPECT_TRUE(s.isTimerRunning(QMGlobalSettingsManager::resetTuningTimer));
    runPendingSettings(p);
    EXPECT_EQ(s.getOnlineQualityParameter().getCurrentValueText(100), "1x");
    EXPECT_EQ(s.getVoicesParameter().getCurrentValueText(100), "Poly 16");
    EXPECT_EQ(p.transposeParameter->getValue(), p.transposeParameter->getDefaultValue());
    // The instrument must agree with the displayed values: the unlocked quality is back at 1, and
    // the locked voice choice still gives 16 voices.
    EXPECT_EQ(p.onlineOversampling.load(), 1);
    EXPECT_EQ(p.instrument->getNumVoices(), 16);
}
