/*
 * Plays MIDI through a SineVoiceProcessor and judges the rendered audio, so pitch, level and
 * timing are checked at the output as well as in the instrument's voices and counters. Where a
 * ProcessorRun is used, the options are set on the processor before the run is built; the run then
 * feeds the events in block by block and keeps the output for measuring. Event positions count
 * samples from the start of their own render call, while peak and frequency take seconds from the
 * start of the whole run. Tests that need one exact block or buffer call prepareToPlay and
 * processBlock themselves.
 */
#include "plugin/processor/SineVoiceProcessor.h"

#include "gui/QMKeyboardManager.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "support/AllocationCounter.h"
#include "support/MouseEvents.h"
#include "synth/QMTuningManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Msg = juce::MidiMessage;
namespace I = ZeziParameterIndex;

void setParameter(ZeziAudioProcessor& p, int index, float normalised)
{
    // The value is the normalised 0..1 position, not the parameter's own unit: for outGain, 0.7 is
    // unity and 1.0 is almost three times that.
    p.getParameterByIndex(index)->setValue(normalised);
}

int activeVoices(const ZeziAudioProcessor& p)
{
    return p.instrument->getNumActiveVoices();
}
} // namespace

TEST(ZeziAudioProcessorNotes, NotesStartAndStopVoicesInLegacyAndMpeModes)
{
    struct Case
    {
        const char* name;
        bool mpe;
        int channel;
    };
    const Case cases[] = {{"legacy, channel 1", false, 1},
                          {"legacy, channel 16", false, 16},
                          {"MPE, member 2", true, 2},
                          {"MPE, member 9", true, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SineVoiceProcessor p;
        // With -1 no channel is singled out, so the legacy case on channel 16 must play just like
        // the one on channel 1.
        p.instrument->setMidiMode(c.mpe, -1);
        ProcessorRun run(p);
        run.render(0.2, {{100, Msg::noteOn(c.channel, 69, (juce::uint8)100)}});
        EXPECT_EQ(activeVoices(p), 1);
        EXPECT_GT(run.peak(0.1), 0.1f);
        EXPECT_NEAR(run.frequency(0.05), 440.0, 0.05);

        // Offset 0 is the start of this second render, 0.2 s into the run. The peak below is taken
        // from 0.3 s, which leaves the release 0.1 s to finish.
        run.render(0.2, {{0, Msg::noteOff(c.channel, 69)}});
        EXPECT_EQ(activeVoices(p), 0);
        EXPECT_LT(run.peak(0.3), 1.0e-4f) << "silent once the release has ended";
    }
}

TEST(ZeziAudioProcessorNotes, BendsGiveTheExpectedPitch)
{
    struct Case
    {
        const char* name;
        bool mpe;
        int noteChannel;
        int bendChannel;
        int bend;
        double semitones;
    };
    // The bend is a 14-bit value with its centre at 8192, and 0 and 16383 reach the full range.
    // The range is 2 semitones in legacy mode and on the MPE master channel, and 48 on a member
    // channel. So 4096 lies halfway down: (4096 - 8192) / 8192 * 48 = -24 semitones.
    const Case cases[] = {
        {"legacy up by the range", false, 1, 1, 16383, 2.0},
        {"legacy down by the range", false, 1, 1, 0, -2.0},
        {"legacy centre", false, 1, 1, 8192, 0.0},
        {"MPE per-note bend", true, 2, 2, 16383, 48.0},
        {"MPE per-note bend down", true, 3, 3, 4096, -24.0},
        {"MPE master channel is global", true, 2, 1, 16383, 2.0},
        {"MPE other member leaves it", true, 2, 3, 16383, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SineVoiceProcessor p;
        p.instrument->setMidiMode(c.mpe, -1);
        ProcessorRun run(p);
        // The bend comes 10 samples after the note-on, so it has to move a note that is already
        // sounding.
        run.render(0.4, {{0, Msg::noteOn(c.noteChannel, 57, (juce::uint8)127)},
                         {10, Msg::pitchWheel(c.bendChannel, c.bend)}});
        const double expected = noteFrequency(57.0 + c.semitones);
        // The tolerance scales with the pitch, about a third of a cent, because the expected
        // values run from 110 Hz (57 - 24) to 3520 Hz (57 + 48).
        EXPECT_NEAR(run.frequency(0.1), expected, expected * 2.0e-4);
    }
}

TEST(ZeziAudioProcessorNotes, EveryOversamplingFactorPlaysInTuneWithEventsAtTheirHostTime)
{
    for (const int factor : {1, 2, 4, 8})
    {
        SCOPED_TRACE("factor " + std::to_string(factor));
        SineVoiceProcessor p;
        p.onlineOversampling = factor;
        ProcessorRun run(p, 48000.0, 512);
        // The note starts at host sample 400 of the second block, whatever the factor.
        run.render(0.5, {{512 + 400, Msg::noteOn(1, 81, (juce::uint8)127)}});
        EXPECT_NEAR(p.oversampledRate, 48000.0 * factor, 1.0e-9);
        // Note 81 is an octave above 440 Hz. An oscillator still running at the host rate inside
        // an oversampled block would miss 880 Hz by the whole factor.
        EXPECT_NEAR(run.frequency(0.1), 880.0, 0.2);

        // The note may sound later than its host time by the reported latency, but not earlier.
        // Silence is therefore required up to sample 912 and sound from 912 plus the latency; the
        // samples between the two are not judged.
        const int onset = 512 + 400 + p.getLatencySamples();
        float before = 0.0f;
        for (int i = 0; i < 512 + 400; ++i)
            before = juce::jmax(before, std::abs(run.left[(size_t)i]));
        EXPECT_LT(before, 1.0e-3f) << "nothing sounds before the event's host time";
        float after = 0.0f;
        // 200 samples hold more than three periods of 880 Hz at 48 kHz (about 55 samples each), so
        // the loop is sure to meet a crest.
        for (int i = onset; i < onset + 200; ++i)
            after = juce::jmax(after, std::abs(run.left[(size_t)i]));
        EXPECT_GT(after, 0.05f);
    }
}

TEST(ZeziAudioProcessorNotes, LateEventsInAnOversampledBlockAreKeptInOrder)
{
    // A note-on and its note-off inside one block, the off past the block's end: both are handled, in order.
    SineVoiceProcessor p;
    // At factor 8 the 64-sample block becomes 512 samples. The note-on at 60 maps to 480, inside
    // it, but the note-off at 90 maps to 720, beyond its end.
    p.onlineOversampling = 8;
    p.prepareToPlay(48000.0, 64);
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 60);
    midi.addEvent(Msg::noteOff(1, 60), 90);
    p.processBlock(buffer, midi);
    // No playing note alone could also mean that both events were dropped; the counter at 1 shows
    // that the note-on was handled before the note-off ended it.
    EXPECT_EQ(p.instrument->getMPEInstrument().getNumPlayingNotes(), 0);
    EXPECT_EQ(p.instrument->noteOnCounter.load(), 1u);
}

TEST(ZeziAudioProcessorNotes, LegacyChannelFilterIgnoresOtherChannelsButFollowsTheirBend)
{
    SineVoiceProcessor p;
    // Only notes on channel 5 may play from here on; the default setup in the other tests has no
    // such filter.
    p.instrument->setMidiMode(false, 5);
    ProcessorRun run(p);
    run.render(0.1, {{0, Msg::noteOn(9, 60, (juce::uint8)100)}});
    EXPECT_EQ(activeVoices(p), 0);
    EXPECT_LT(run.peak(0.0), 1.0e-6f);

    run.render(0.1, {{0, Msg::pitchWheel(9, 16383)}});
    // A full upward bend is stored as 1.0 although channel 9 is filtered out for notes. It is kept
    // while nothing sounds, so the later note 60 on channel 5 starts 2 semitones up, at the pitch
    // of note 62.
    EXPECT_FLOAT_EQ(p.tuningManager->globalBend.load(), 1.0f);

    run.render(0.3, {{0, Msg::noteOn(5, 60, (juce::uint8)100)}});
    EXPECT_EQ(activeVoices(p), 1);
    EXPECT_NEAR(run.frequency(0.3), noteFrequency(62.0), 0.05) << "the stored global bend applies";
}

TEST(ZeziAudioProcessorNotes, MonoRetriggersTheHeldNoteOnItsChannel)
{
    struct Case
    {
        const char* name;
        int voices;
        int channelOfC;
        bool retrigger;
    };
    // Note 60 (C) is held while 67 is played and released on channel 1. C comes back only if there
    // is a single voice and C was played on the channel of the released note.
    const Case cases[] = {{"one voice, same channel", 1, 1, true},
                          {"one voice, other channel", 1, 2, false},
                          {"two voices never", 2, 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SineVoiceProcessor p;
        p.setVoiceMode(c.voices, false);
        ProcessorRun run(p);
        run.render(0.2, {{0, Msg::noteOn(c.channelOfC, 60, (juce::uint8)100)},
                         {4800, Msg::noteOn(1, 67, (juce::uint8)100)}});
        run.render(0.3, {{0, Msg::noteOff(1, 67)}});
        if (c.retrigger)
        {
            EXPECT_EQ(activeVoices(p), 1);
            EXPECT_NEAR(run.frequency(0.3), noteFrequency(60.0), 0.05);
        }
        else if (c.voices == 2)
        {
            EXPECT_EQ(activeVoices(p), 1) << "C kept its own voice";
            // A count of 2 covers the two played notes and nothing more, so C sounds on without
            // having been started again.
            EXPECT_EQ(p.instrument->noteOnCounter.load(), 2u);
        }
        else
        {
            EXPECT_EQ(activeVoices(p), 0);
            // Here C lost its only voice to 67 and is not restarted, so the count stays at 2 and
            // no voice is left.
            EXPECT_EQ(p.instrument->noteOnCounter.load(), 2u);
        }
    }
}

TEST(ZeziAudioProcessorNotes, AFullPoolStealsTheOldestUnprotectedVoice)
{
    SineVoiceProcessor p;
    ProcessorRun run(p);
    // Four voices are available, so the fifth note, 67, finds them all taken by 60, 62, 64 and 72.
    // The start offsets differ so that the age of each voice is unambiguous.
    run.render(0.05, {{0, Msg::noteOn(1, 60, (juce::uint8)100)},
                      {10, Msg::noteOn(1, 62, (juce::uint8)100)},
                      {20, Msg::noteOn(1, 64, (juce::uint8)100)},
                      {30, Msg::noteOn(1, 72, (juce::uint8)100)},
                      {40, Msg::noteOn(1, 67, (juce::uint8)100)}});
    std::vector<int> sounding;
    for (int i = 0; i < p.instrument->getNumVoices(); ++i)
        if (p.voice(i)->isActive())
            sounding.push_back(p.voice(i)->getCurrentlyPlayingNote().initialNote);
    // Which slot a note lands in is not part of the rule under test, so the notes are sorted
    // before they are compared.
    std::sort(sounding.begin(), sounding.end());
    // The lowest (60) and highest (72) are protected; 62, the oldest of the rest, gives way.
    EXPECT_EQ(sounding, (std::vector<int>{60, 64, 67, 72}));
    EXPECT_EQ(p.instrument->getMostRecentVoice()->getCurrentlyPlayingNote().initialNote, 67);
}

TEST(ZeziAudioProcessorLatency, LatencyFollowsTheCappedFactorAndRate)
{
    struct Case
    {
        double rate;
        int requested, used;
    };
    // The factor is lowered until rate times factor fits the cap. 96000 x 8 falls to 4, which
    // gives 384000, and 192000 x 4 falls to 2 for the same product. 200000 x 2 would be 400000 and
    // falls to 1, so the cap lies from 384000 to just below 400000.
    const Case cases[] = {{44100, 1, 1}, {44100, 2, 2},  {48000, 4, 4},  {48000, 8, 8},
                          {96000, 8, 4}, {192000, 4, 2}, {200000, 2, 1}, {192000, 8, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rate) + " x" + std::to_string(c.requested));
        SineVoiceProcessor p;
        p.onlineOversampling = c.requested;
        ProcessorRun run(p, c.rate, 128);
        run.render(0.01);
        EXPECT_EQ(p.getOversamplingFactor(), c.used);
        // Factor 1 has no oversampler and so no latency. For the others the cast drops any
        // fraction, because a host is told a whole number of samples.
        const int expected = c.used == 1 ? 0 : static_cast<int>(p.instrument->getOversamplerLatency(c.used));
        EXPECT_EQ(p.getLatencySamples(), expected);
        EXPECT_EQ(p.instrument->getOversamplingLatency(), expected);
        EXPECT_DOUBLE_EQ(p.oversampledRate, c.rate * c.used);
    }
}

TEST(ZeziAudioProcessorOutput, SoftClipKeepsEverySampleWithinUnity)
{
    for (const bool clip : {false, true})
    {
        SCOPED_TRACE(clip ? "soft clip on" : "soft clip off");
        SineVoiceProcessor p;
        setParameter(p, I::outGain, 1.0f); // (1 / 0.7)^3, almost 3x
        setParameter(p, I::softClip, clip ? 1.0f : 0.0f);
        ProcessorRun run(p);
        // All four notes start on the same sample at full velocity, so their peaks add up. The run
        // without clipping has to exceed 1.5, which shows that the limit of 1.0 in the other run
        // comes from the clipper and not from a quiet signal.
        run.render(0.3, {{0, Msg::noteOn(1, 48, (juce::uint8)127)},
                         {0, Msg::noteOn(1, 55, (juce::uint8)127)},
                         {0, Msg::noteOn(1, 60, (juce::uint8)127)},
                         {0, Msg::noteOn(1, 64, (juce::uint8)127)}});
        if (clip)
            EXPECT_LE(run.peak(0.0), 1.0f);
        else
            EXPECT_GT(run.peak(0.0), 1.5f);
    }
}

TEST(ZeziAudioProcessorOutput, OutputGainFollowsItsCubicLaw)
{
    auto render = [](float gain)
    {
        SineVoiceProcessor p;
        setParameter(p, I::outGain, gain);
        ProcessorRun run(p);
        run.render(0.3, {{0, Msg::noteOn(1, 69, (juce::uint8)100)}});
        // The processor ends with this call, so the returned run is good only for reading what it
        // recorded; rendering further with it would use a processor that is gone.
        return run;
    };
    const auto reference = render(0.7f); // unity
    for (const float gain : {0.0f, 0.35f, 0.6f, 0.9f, 1.0f})
    {
        SCOPED_TRACE("gain " + std::to_string(gain));
        const auto run = render(gain);
        // Gain 0.35 is half of unity and gives 0.5^3 = 0.125 times the reference; gain 0 must give
        // silence, and 1.0 about 2.92 times.
        const float law = std::pow(gain / 0.7f, 3.0f);
        // The renders differ in gain alone, so they can be compared sample by sample. A stride of
        // 97 keeps the loop short while still landing on different phases of the wave.
        for (size_t i = static_cast<size_t>(0.1 * run.sampleRate); i < run.left.size(); i += 97)
            ASSERT_NEAR(run.left[i], reference.left[i] * law, 1.0e-5f) << "sample " << i;
    }
}

TEST(ZeziAudioProcessorOutput, DuzorMixAtBothEndsIsIdenticalWithAnEmptyRow)
{
    auto render = [](float mix)
    {
        SineVoiceProcessor p;
        setParameter(p, I::duzorMix, mix);
        ProcessorRun run(p);
        run.render(0.2, {{0, Msg::noteOn(1, 64, (juce::uint8)90)}, {3000, Msg::noteOff(1, 64)}});
        return run;
    };
    const auto dry = render(0.0f);
    const auto wet = render(1.0f);
    ASSERT_EQ(dry.left.size(), wet.left.size());
    // Exact equality is meant, not a tolerance: with no effect in the row both ends of the mix
    // must pass the same samples, through the note's release as well. The peak check rules out two
    // silent renders being equal.
    EXPECT_TRUE(dry.left == wet.left);
    EXPECT_TRUE(dry.right == wet.right);
    EXPECT_GT(dry.peak(0.0), 0.1f);
}

TEST(ZeziAudioProcessorOutput, ScopeTakesEverySecondSampleFromIndexOne)
{
    SineVoiceProcessor p;
    ProcessorRun run(p, 48000.0, 20);
    // Two blocks: the first one fades in after the scope has seen it.
    run.render(40.0 / 48000.0, {{0, Msg::noteOn(1, 69, (juce::uint8)127)}});
    EXPECT_EQ(p.scopeWritePos.load(), 20);
    // The position advances before each write, so the first value goes to index 1 and index 0 is
    // reached only on wrapping round.
    EXPECT_EQ(p.scopeBuffer[0].load(), 0.0f) << "index 0 is written after 250 values";
    EXPECT_NE(p.scopeBuffer[1].load(), 0.0f);
    // The 20th value comes from sample 39 and is the mean of both channels. It belongs to the
    // second block, where the output is no longer altered after the scope has read it.
    EXPECT_FLOAT_EQ(p.scopeBuffer[20].load(), 0.5f * (run.left[39] + run.right[39]));
}

TEST(ZeziAudioProcessorOutput, DisabledOutputStillPlaysTheNotesAndWritesNothing)
{
    SineVoiceProcessor p;
    p.prepareToPlay(48000.0, 128);
    // A buffer with no channels stands for a disabled output. The note-on in it must still reach
    // the instrument, or the note would be missing once an output is present again.
    juce::AudioBuffer<float> none(0, 128);
    juce::MidiBuffer midi;
    midi.addEvent(Msg::noteOn(1, 60, (juce::uint8)100), 3);
    p.processBlock(none, midi);
    EXPECT_EQ(activeVoices(p), 1);

    juce::AudioBuffer<float> mono(1, 128);
    mono.clear();
    // The note-on is removed so that the sound in the mono buffer can only come from the voice
    // started during the block without output. The buffer is reused, so the level checked is that
    // of the last of the eight blocks.
    midi.clear();
    for (int i = 0; i < 8; ++i)
        p.processBlock(mono, midi);
    EXPECT_GT(mono.getMagnitude(0, 0, 128), 0.01f);
}

TEST(ZeziAudioProcessorOutput, ProcessBlockWithSoundingNotesAllocatesNothing)
{
    for (const int factor : {1, 4})
    {
        SineVoiceProcessor p;
        p.onlineOversampling = factor;
        ProcessorRun run(p, 48000.0, 256);
        // This first render and the buffers below do their allocating before the counter exists,
        // so that only the process calls in the loop are counted.
        run.render(0.05,
                   {{0, Msg::noteOn(1, 60, (juce::uint8)100)}, {0, Msg::noteOn(1, 64, (juce::uint8)100)}});
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize(256);
        midi.addEvent(Msg::pitchWheel(1, 9000), 10);
        midi.addEvent(Msg::controllerEvent(1, 1, 64), 20);

        ScopedAllocationCounter counter;
        for (int i = 0; i < 20; ++i)
        {
            p.processBlock(buffer, midi);
            // Normal and bypassed blocks alternate, so switching between the two paths is covered
            // too; both notes must still be active at the end.
            p.processBlockBypassed(buffer, midi);
        }
        EXPECT_EQ(counter.allocations(), 0u) << "factor " << factor;
        EXPECT_EQ(counter.frees(), 0u);
        EXPECT_EQ(activeVoices(p), 2);
    }
}

TEST(ZeziAudioProcessorKeyboard, PrepareAndReleaseLeaveTheOnScreenKeyboardAtRest)
{
    struct Case
    {
        const char* name;
        std::function<void(ZeziAudioProcessor&)> call;
    };
    const Case cases[] = {
        {"prepare",
         [](ZeziAudioProcessor& p)
         {
             p.prepareToPlay(44100.0, 256);
         }},
        {"release",
         [](ZeziAudioProcessor& p)
         {
             p.releaseResources();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SineVoiceProcessor p;
        p.prepareToPlay(48000.0, 128);
        auto& keyboard = p.modulationManager->getKeyboardManager();
        // A key held on screen, a latched one, notes queued for the next block and a host note lit.
        keyboard.setSize(420, 80);
        keyboard.keyboardState.noteOn(1, 60, 0.8f);
        keyboard.setLatchMode(true);
        keyboard.getKeyboard().mouseDown(syntheticMouseEvent(
            keyboard.getKeyboard(), keyboard.getKeyboard().getRectangleForKey(64).getCentre(),
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
        // With latch mode on, letting go of the mouse leaves key 64 latched, whereas key 60 is
        // held directly in the keyboard state.
        keyboard.getKeyboard().mouseUp(syntheticMouseEvent(
            keyboard.getKeyboard(), keyboard.getKeyboard().getRectangleForKey(64).getCentre()));
        juce::MidiBuffer host;
        host.addEvent(Msg::noteOn(2, 70, (juce::uint8)90), 0);
        keyboard.followHostNotes(host);
        // These asserts make sure each kind of leftover is really present; otherwise the checks
        // after the call would pass on a keyboard that had been at rest all along.
        ASSERT_TRUE(keyboard.keyboardState.isNoteOn(1, 60));
        ASSERT_FALSE(keyboard.getKeyboard().getLatchedNotes().empty());
        ASSERT_TRUE(keyboard.hasPendingNotes());

        c.call(p);
        for (int note : {60, 64})
            EXPECT_FALSE(keyboard.keyboardState.isNoteOnForChannels(0xffff, note)) << note;
        EXPECT_TRUE(keyboard.getKeyboard().getLatchedNotes().empty());
        EXPECT_FALSE(keyboard.hasPendingNotes()) << "nothing queued reaches the next block";
        EXPECT_FALSE(keyboard.isHostNoteOn(70));

        // The next block starts from silence.
        p.prepareToPlay(48000.0, 128);
        // The processor is prepared again first because the release case has just given its
        // resources up. An empty block then shows that no queued note starts a voice.
        juce::AudioBuffer<float> out(2, 128);
        juce::MidiBuffer none;
        p.processBlock(out, none);
        EXPECT_EQ(activeVoices(p), 0);
    }
}
