/*
 * Plays short blocks of MIDI through a whole processor and checks what its instrument and voices
 * hold afterwards. Each fixture test starts with a fresh processor prepared at 48 kHz; play()
 * turns a list of messages into one rendered block, and the checks then read instrument, voice and
 * modulation state directly. State carries over from one play() to the next, so the order of the
 * blocks within a test matters. Envelope and velocity settings have to be in place before the
 * note-on they are meant to shape.
 */
#include "plugin/processor/SineVoiceProcessor.h"

#include "modulation/ModulationComponent.h"
#include "modulation/ModulationController.h"
#include "modulation/modulators/ModulatorTypeTable.h"
#include "synth/QMTuningManager.h"

#include <gtest/gtest.h>

namespace
{
using Msg = juce::MidiMessage;

// Plays one block of events through the processor.
void play(ZeziAudioProcessor& p, std::initializer_list<Msg> events, int samples = 64)
{
    juce::AudioBuffer<float> buffer(2, samples);
    buffer.clear();
    juce::MidiBuffer midi;
    int at = 0;
    // Events sit on consecutive samples 0, 1, 2 and so on, so they keep their list order within
    // the block. An empty list just lets time pass.
    for (const auto& m : events)
        midi.addEvent(m, at++);
    p.processBlock(buffer, midi);
}

struct InstrumentFixture : ::testing::Test
{
    SineVoiceProcessor p;
    void SetUp() override { p.prepareToPlay(48000.0, 64); }
};
} // namespace

// Volume (7) and sustain (64) messages must leave the wheel at 127 / 127 = 1, and switching the
// MIDI mode must not stop it from following another channel.
TEST_F(InstrumentFixture, ModWheelIsControllerOneOnAnyChannel)
{
    play(p, {Msg::controllerEvent(3, 1, 127)});
    EXPECT_EQ(p.instrument->getModWheel(), 1.0f);
    play(p, {Msg::controllerEvent(1, 7, 10), Msg::controllerEvent(1, 64, 127)});
    EXPECT_EQ(p.instrument->getModWheel(), 1.0f);
    p.instrument->setMidiMode(true, -1);
    play(p, {Msg::controllerEvent(5, 1, 64)});
    EXPECT_EQ(p.instrument->getModWheel(), 64.0f / 127.0f);
    // The copies in modulationInput and in a voice's record are read only after one further block
    // without events.
    play(p, {});
    EXPECT_EQ(p.modulationInput.modWheel, 64.0f / 127.0f);
    EXPECT_EQ(p.voice(2)->voiceRecord.modWheel, 64.0f / 127.0f);
}

TEST_F(InstrumentFixture, MostRecentVoiceFollowsTheNoteOnStampAndAnEmptyPoolHasNone)
{
    // The first note of a session shares its stamp with every unused voice.
    play(p, {Msg::noteOn(1, 67, (juce::uint8)100)});
    ASSERT_NE(p.instrument->getMostRecentVoice(), nullptr);
    EXPECT_TRUE(p.instrument->getMostRecentVoice()->isActive());
    EXPECT_EQ(p.instrument->getMostRecentVoice()->getCurrentlyPlayingNote().initialNote, 67);
    play(p, {Msg::noteOff(1, 67, (juce::uint8)0)});

    play(p, {Msg::noteOn(1, 60, (juce::uint8)100), Msg::noteOn(1, 64, (juce::uint8)100)});
    auto* recent = p.instrument->getMostRecentVoice();
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(recent->getCurrentlyPlayingNote().initialNote, 64);
    EXPECT_EQ(p.modulationInput.mostRecentVoice.load(), recent);
    // Three note-ons so far, 67, 60 and 64; the note-off did not count.
    EXPECT_EQ(p.modulationInput.noteCounter, 3);
    EXPECT_GT(p.instrument->getLastNoteOnTime(), 0);
    // The ratio is measured from A, key 69: key 64 lies five semitones below it, giving 2^(-5/12),
    // about 0.749.
    EXPECT_FLOAT_EQ(p.instrument->lastNoteRatio.load(), std::pow(2.0f, -5.0f / 12.0f));

    {
        // The voice lock is held while the pool is emptied, and the inner scope releases it before
        // the next query.
        const juce::ScopedLock sl(p.instrument->getVoiceLock());
        p.instrument->clearVoices();
    }
    EXPECT_EQ(p.instrument->getMostRecentVoice(), nullptr);
}

TEST_F(InstrumentFixture, SwitchingLegatoSilencesEveryVoiceOnce)
{
    play(p, {Msg::noteOn(1, 60, (juce::uint8)100), Msg::noteOn(1, 67, (juce::uint8)100)});
    ASSERT_EQ(p.instrument->getNumActiveVoices(), 2);
    // Legato starts off, so this call is no change and both notes must survive it. The real change
    // below silences them at once, with no block rendered in between.
    p.instrument->setLegato(false);
    EXPECT_EQ(p.instrument->getNumActiveVoices(), 2) << "the same value again changes nothing";
    p.instrument->setLegato(true);
    EXPECT_EQ(p.instrument->getNumActiveVoices(), 0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(p.voice(i)->legato);
        EXPECT_EQ(p.voice(i)->voiceIndex, i);
    }
    EXPECT_FALSE(p.instrument->monophonic.load());
}

TEST_F(InstrumentFixture, StopWithoutTailOffSilencesWithinTheBlock)
{
    // 512 samples let the note sound before it is cut, so the silence checked below does not come
    // from a note that had yet to start.
    play(p, {Msg::noteOn(1, 60, (juce::uint8)100)}, 512);
    p.instrument->turnOffAllVoices(false);
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    p.instrument->renderNextBlockOversampled(buffer, midi, 64);
    EXPECT_EQ(p.instrument->getNumActiveVoices(), 0);
    // The buffer was cleared beforehand, so any non-zero sample in either channel would have come
    // from a voice.
    EXPECT_EQ(buffer.getMagnitude(0, 64), 0.0f);
}

TEST_F(InstrumentFixture, VelocityGivesTheVoiceGainThroughTheMasterEnvelopeDepth)
{
    struct Case
    {
        juce::uint8 velocity;
        float depth;
        float gain; // velocity x depth + (1 - depth)
    };
    // Velocities are widened from 7 to 14 bits: 64 becomes 64 x 128 = 8192 and 1 becomes 128, out
    // of 16383. At depth 0.25, velocity 64 gives 0.25 x 0.50003 + 0.75, about 0.875.
    const float v64 = 8192.0f / 16383.0f, v1 = 128.0f / 16383.0f;
    const Case cases[] = {{127, 0.5f, 1.0f},
                          {64, 0.5f, 0.5f * v64 + 0.5f},
                          {1, 0.5f, 0.5f * v1 + 0.5f},
                          {127, 1.0f, 1.0f},
                          {64, 1.0f, v64},
                          {1, 1.0f, v1},
                          {64, 0.0f, 1.0f},
                          {1, 0.0f, 1.0f},
                          {64, 0.25f, 0.25f * v64 + 0.75f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "velocity " << int(c.velocity) << ", depth " << c.depth);
        // A new processor for each case puts the note on voice 0 and keeps the previous case's
        // gain out of the result.
        SineVoiceProcessor q;
        q.prepareToPlay(48000.0, 64);
        ASSERT_TRUE(mastertest::setVelocityDepth(q, c.depth));
        play(q, {Msg::noteOn(1, 60, c.velocity)});
        EXPECT_FLOAT_EQ(q.voice(0)->velocityGain.target, c.gain);
    }
}

TEST_F(InstrumentFixture, TheMasterEnvelopeSetsEveryNotesEnvelope)
{
    namespace I = ZeziParameterIndex;
    mastertest::setMasterEnvelope(p, {0.5f, 0.25f, 0.4f, 1.5f});
    // setValue() takes the normalised 0 to 1 position, not the curve itself. The conversion to a
    // curve rounds, hence the small tolerances further down.
    p.getParameterByIndex(I::attackCurve)->setValue(0.2f);  // -3.6
    p.getParameterByIndex(I::decayCurve)->setValue(0.75f);  // -3, negated on the voice
    p.getParameterByIndex(I::releaseCurve)->setValue(0.0f); // 6, negated on the voice
    play(p, {Msg::noteOn(1, 60, (juce::uint8)100)});
    const auto& e = p.voice(0)->envelope;
    EXPECT_FLOAT_EQ(e.attackTime, 0.5f) << "times undivided";
    EXPECT_FLOAT_EQ(e.decayTime, 0.25f);
    EXPECT_FLOAT_EQ(e.releaseTime, 1.5f);
    EXPECT_NEAR(e.attackCurve, -3.6f, 1.0e-5f);
    EXPECT_NEAR(e.decayCurve, 3.0f, 1.0e-5f);
    EXPECT_NEAR(e.releaseCurve, -6.0f, 1.0e-5f);
    EXPECT_FLOAT_EQ(p.voice(0)->sustainLevel.target, 0.4f);
}

TEST_F(InstrumentFixture, WithoutAMasterEnvelopeInTheThirdFrameTheVoiceKeepsItsEnvelopeAndPlainVelocity)
{
    // These values differ from the voice's own 0.002 s attack and 0.65 sustain, so a master
    // envelope still being applied after the swap would show. Frame index 2 is the third frame.
    mastertest::setMasterEnvelope(p, {1.0f, 1.0f, 0.5f, 1.0f});
    p.modulationManager->getFrame(2)->getController()->setModulatorType(ModulatorTypeTable::sineLfo, nullptr);
    ASSERT_EQ(p.modulationManager->getMasterAdsr(), nullptr);
    play(p, {Msg::noteOn(1, 60, (juce::uint8)64)});
    EXPECT_FLOAT_EQ(p.voice(0)->velocityGain.target, 8192.0f / 16383.0f);
    EXPECT_FLOAT_EQ(p.voice(0)->envelope.attackTime, 0.002f) << "the voice's own setting";
    EXPECT_FLOAT_EQ(p.voice(0)->sustainLevel.target, 0.65f);
}

// Centre is 8192, with 8192 steps below it but only 8191 above. Reaching exactly 1 at 16383
// therefore needs a different scale for each side; dividing by 8192 throughout would end at
// 0.99988.
TEST(QMInstrumentVoice, BendValuesMapToMinusOneToOne)
{
    EXPECT_EQ(QMInstrumentVoice::bendToSigned(0), -1.0f);
    EXPECT_EQ(QMInstrumentVoice::bendToSigned(4096), -0.5f);
    EXPECT_EQ(QMInstrumentVoice::bendToSigned(8192), 0.0f);
    EXPECT_EQ(QMInstrumentVoice::bendToSigned(16383), 1.0f);
}

TEST_F(InstrumentFixture, GlobalBendUsesTheRangeOfItsDirection)
{
    // Unequal ranges reveal which one is used: full up gives 440 x 2^(7/12), about 659.3 Hz, and
    // full down 440 x 2^(-3/12), about 370 Hz. The base frequency stays unbent.
    p.tuningManager->bendRangeUp = 7;
    p.tuningManager->bendRangeDown = 3;
    play(p, {Msg::noteOn(1, 69, (juce::uint8)100), Msg::pitchWheel(1, 16383)});
    EXPECT_FLOAT_EQ(p.voice(0)->currentFrequency, 440.0f * std::pow(2.0f, 7.0f / 12.0f));
    play(p, {Msg::pitchWheel(1, 0)});
    EXPECT_FLOAT_EQ(p.voice(0)->currentFrequency, 440.0f * std::pow(2.0f, -3.0f / 12.0f));
    EXPECT_EQ(p.voice(0)->bendValue, -1.0f);
    EXPECT_FLOAT_EQ(p.voice(0)->baseFrequency, 440.0f);
}

TEST_F(InstrumentFixture, LegatoGlidesBetweenHeldNotesAndStartsFreshWhenIdle)
{
    p.setVoiceMode(1, true);
    play(p, {Msg::noteOn(1, 60, (juce::uint8)100)});
    auto* v = p.voice(0);
    EXPECT_FLOAT_EQ(v->baseFrequency, QMTuningManager::equalTemperedFrequency(60));

    // Only 32 samples are rendered, so the glide is caught between the two notes.
    play(p, {Msg::noteOn(1, 62, (juce::uint8)100)}, 32);
    const float c = QMTuningManager::equalTemperedFrequency(60);
    const float d = QMTuningManager::equalTemperedFrequency(62);
    EXPECT_GT(v->baseFrequency, c);
    EXPECT_LT(v->baseFrequency, d) << "D glides from C";
    // Twenty blocks of 64 samples are about 27 ms, enough for the glide to arrive.
    for (int i = 0; i < 20; ++i)
        play(p, {});
    EXPECT_NEAR(v->baseFrequency, d, 0.01f);

    play(p, {Msg::noteOff(1, 62), Msg::noteOff(1, 60)});
    for (int i = 0; i < 20; ++i)
        play(p, {});
    EXPECT_TRUE(v->idle);
    // After 8 samples a glide from D would still be far from E, so the tight tolerance shows that
    // an idle voice takes its new pitch directly.
    play(p, {Msg::noteOn(1, 64, (juce::uint8)100)}, 8);
    EXPECT_NEAR(v->baseFrequency, QMTuningManager::equalTemperedFrequency(64), 1.0e-3f) << "E starts fresh";
}
