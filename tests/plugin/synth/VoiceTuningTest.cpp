/*
 * Plays notes through a synth processor whose voices get their pitch from a tuning manager
 * connected to a fake tuning master. SetUp gives note n the frequency 100 + n Hz, so the
 * baseFrequency of a voice tells which note it was tuned to. play sends its events at the start of
 * one 64-frame block; called without events, it just lets time pass.
 */
#include "lib/mts/FakeMtsMaster.h"
#include "plugin/processor/SineVoiceProcessor.h"

#include "synth/QMTuningManager.h"

#include <gtest/gtest.h>

namespace
{
// A processor whose voices take their frequencies from a tuning manager connected to the fake master.
struct MasterTunedFixture : ::testing::Test
{
    FakeMtsMaster master;
    QMTuningManager tuning{std::string(FakeMtsMaster::path)};
    // Declared last and so destroyed first: the voices hold the address of tuning, which has to
    // outlive them.
    SineVoiceProcessor p;

    void SetUp() override
    {
        ASSERT_TRUE(master.loaded());
        master.reset();
        for (int n = 0; n < 128; ++n)
            master.setFrequency(-1, n, 100.0 + n);
        master.setRunning(true);
        p.prepareToPlay(48000.0, 64);
        for (int i = 0; i < p.instrument->getNumVoices(); ++i)
            voice(i)->tuningManager = &tuning;
    }
    void TearDown() override { master.setRunning(false); }

    QMInstrumentVoice* voice(int i) { return dynamic_cast<QMInstrumentVoice*>(p.instrument->getVoice(i)); }

    void play(std::initializer_list<juce::MidiMessage> events)
    {
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        for (const auto& m : events)
            midi.addEvent(m, 0);
        p.processBlock(buffer, midi);
    }
};
} // namespace

TEST_F(MasterTunedFixture, VoicesPlayTheMastersFrequencies)
{
    play({juce::MidiMessage::noteOn(1, 60, (juce::uint8)100)});
    auto* v = voice(0);
    ASSERT_TRUE(v->isActive());
    EXPECT_FLOAT_EQ(v->baseFrequency, 160.0f);
}

TEST_F(MasterTunedFixture, AFilteredNoteReleasesAStolenVoiceAtItsOwnPitch)
{
    p.setVoiceMode(1, false);
    for (int i = 0; i < p.instrument->getNumVoices(); ++i)
        voice(i)->tuningManager = &tuning;
    master.setFiltered(-1, 62, true);
    master.setFiltered(0, 62, true);

    play({juce::MidiMessage::noteOn(1, 60, (juce::uint8)100)});
    auto* v = voice(0);
    ASSERT_TRUE(v->isActive());
    play({juce::MidiMessage::noteOn(1, 62, (juce::uint8)100)});
    // Note 60 gives 160 Hz; a voice retuned to the filtered note 62 would show 162, and one sent
    // to note 69 would show 169.
    EXPECT_FLOAT_EQ(v->baseFrequency, 160.0f) << "keeps its pitch instead of note 69's";
    EXPECT_NE(v->currentNote, 69);
    // At most 100 blocks of 64 frames, about 133 ms at 48 kHz, so a voice that never ends fails
    // the test instead of hanging it.
    for (int i = 0; i < 100 && v->isActive(); ++i)
        play({});
    EXPECT_FALSE(v->isActive()) << "the released voice ends";
}
