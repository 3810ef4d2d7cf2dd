// Notes through the real VST3 module and the output chain: legacy and MPE notes, bends, the legacy channel
// filter, mono re-trigger and stealing, the oversampling latency and its cap, the offline quality of the
// zezi-host command, soft clip, the output gain and the DUZOR mix. Global settings reach the plug-in
// through its state, as a host restores them.
#include "E2ESignal.h"
#include "HostNoteFixture.h"
#include "HostProcess.h"
#include "MessagePump.h"
#include "StateChunk.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <map>

namespace zezi::e2e
{
namespace
{
using signal::noteFrequency;
using zezi::host::MessagePump;

constexpr double rate = 48000.0;

class HostNotes : public HostNoteFixture
{
public:
    // The notes end within the checks' second of silence: a 1 s release instead of the default 2.5 s.
    static void SetUpTestSuite()
    {
        HostNoteFixture::SetUpTestSuite();
        initialState->setAttribute("Release", std::cbrt(1.0 / 20.0));
    }

protected:
    static std::vector<float> left(const juce::AudioBuffer<float>& audio, double from, double to,
                                   double sampleRate = rate)
    {
        return signal::slice(audio, 0, sampleRate, from, to);
    }

    static double pitch(const juce::AudioBuffer<float>& audio, double from, double to,
                        double sampleRate = rate)
    {
        return signal::zeroCrossingFrequency(left(audio, from, to, sampleRate), sampleRate);
    }
};
} // namespace

TEST_F(HostNotes, NotesStartAndStopInLegacyAndMpeModes)
{
    struct Case
    {
        const char* midiChannel;
        int channel;
    };
    const Case cases[] = {
        {"All Channels", 1}, {"All Channels", 16}, {"MPE", 2}, {"MPE", 9}, {"Channel 3", 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.midiChannel << ", note on channel " << c.channel);
        auto attributes = sine();
        attributes.emplace_back("MIDIChannel", c.midiChannel);
        ASSERT_EQ(applyState(attributes)->getStringAttribute("MIDIChannel"), c.midiChannel);

        const auto audio = play(3.0, {{0.1, on(c.channel, 69)}, {1.2, off(c.channel, 69)}});
        ASSERT_TRUE(allFinite(audio));
        EXPECT_LT(peak(audio, 0, static_cast<int>(0.1 * rate)), 1.0e-6f) << "nothing before the note";
        EXPECT_GT(signal::peak(left(audio, 0.6, 1.2)), 0.05f);
        EXPECT_NEAR(pitch(audio, 0.6, 1.2), 440.0, 440.0 * 2.0e-4);
        EXPECT_LT(signal::peak(left(audio, 2.7, 3.0)), 1.0e-4f) << "silent once the release is over";
    }
}

TEST_F(HostNotes, BendsMoveThePitchByTheirRange)
{
    struct Case
    {
        const char* name;
        const char* midiChannel;
        int noteChannel, bendChannel, bend;
        double semitones;
    };
    // Legacy bends span 2 semitones either way; in MPE a member channel bends its own note by 48, the
    // master channel (1) bends every note by 2. (A legacy bend on another channel is global too, but JUCE
    // hands it to notes on its own channel only: a later note takes it, see the channel filter test.)
    const Case cases[] = {
        {"legacy up", "All Channels", 1, 1, 16383, 2.0},    {"legacy down", "All Channels", 1, 1, 0, -2.0},
        {"legacy centre", "All Channels", 1, 1, 8192, 0.0}, {"MPE per-note up", "MPE", 2, 2, 16383, 48.0},
        {"MPE per-note down", "MPE", 3, 3, 4096, -24.0},    {"MPE master channel", "MPE", 2, 1, 16383, 2.0},
        {"MPE other member", "MPE", 2, 3, 16383, 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto attributes = sine();
        attributes.emplace_back("MIDIChannel", c.midiChannel);
        applyState(attributes);
        const auto audio = play(1.2, {{0.0, on(c.noteChannel, 57, 127)},
                                      {0.01, juce::MidiMessage::pitchWheel(c.bendChannel, c.bend)}});
        const double expected = noteFrequency(57.0 + c.semitones);
        EXPECT_NEAR(pitch(audio, 0.4, 1.2), expected, expected * 2.0e-4);
    }
}

TEST_F(HostNotes, OneLegacyChannelPlaysOnlyItsNotesButTakesAnyChannelsBend)
{
    auto attributes = sine();
    attributes.emplace_back("MIDIChannel", "Channel 5");
    applyState(attributes);
    const auto audio = play(1.6, {{0.0, on(9, 60)},
                                  {0.0, on(16, 64)},
                                  {0.4, juce::MidiMessage::pitchWheel(9, 16383)},
                                  {0.5, on(5, 60)}});
    EXPECT_EQ(peak(audio, 0, static_cast<int>(0.5 * rate)), 0.0f) << "notes on channels 9 and 16 are ignored";
    EXPECT_NEAR(pitch(audio, 1.0, 1.6), noteFrequency(62.0), noteFrequency(62.0) * 2.0e-4);
}

TEST_F(HostNotes, MonoRetriggersTheHeldNoteOnItsChannel)
{
    struct Case
    {
        const char* name;
        const char* voices;
        int channelOfC;
        bool cSoundsAtTheEnd;
    };
    // C is held throughout; G comes in over it at 0.1 s and leaves at 0.6 s.
    const Case cases[] = {{"mono, same channel: C comes back", "Mono", 1, true},
                          {"mono, other channel: C stays off", "Mono", 2, false},
                          {"two voices: C keeps its own", "Poly 2", 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto attributes = sine();
        attributes.emplace_back("NumberOfVoices", c.voices);
        applyState(attributes);
        const auto audio = play(2.6, {{0.0, on(c.channelOfC, 60)}, {0.1, on(1, 67)}, {0.6, off(1, 67)}});

        if (juce::String(c.voices) == "Mono")
        {
            EXPECT_NEAR(pitch(audio, 0.2, 0.6), noteFrequency(67.0), 0.1) << "G takes the one voice";
        }
        const auto end = left(audio, 1.9, 2.6);
        if (c.cSoundsAtTheEnd)
        {
            EXPECT_GT(signal::peak(end), 0.05f);
            EXPECT_NEAR(signal::zeroCrossingFrequency(end, rate), noteFrequency(60.0), 0.05);
        }
        else
        {
            EXPECT_LT(signal::peak(end), 1.0e-4f);
        }
    }
}

TEST_F(HostNotes, AFullPoolStealsTheOldestVoiceThatIsNeitherLowestNorHighest)
{
    applyState(sine()); // four voices
    const auto audio = play(
        3.2,
        {{0.0, on(1, 60)}, {0.001, on(1, 62)}, {0.002, on(1, 64)}, {0.003, on(1, 72)}, {0.004, on(1, 67)}});
    const auto sustain = left(audio, 2.2, 3.2);
    const double kept = signal::amplitudeAt(sustain, noteFrequency(60.0), rate);
    ASSERT_GT(kept, 0.02);
    for (const int note : {64, 67, 72})
        EXPECT_NEAR(signal::amplitudeAt(sustain, noteFrequency(note), rate) / kept, 1.0, 0.05) << note;
    EXPECT_LT(signal::amplitudeAt(sustain, noteFrequency(62.0), rate) / kept, 0.02) << "62 gave way";
}

TEST_F(HostNotes, LatencyFollowsTheOversamplingFactorCappedAt384kHz)
{
    // JUCE's half-band polyphase IIR oversamplers report 2.34, 3.42 and 3.82 host samples; the plug-in
    // reports them truncated.
    const std::map<int, int> latencyOfFactor = {{1, 0}, {2, 2}, {4, 3}, {8, 3}};
    struct Case
    {
        double rate;
        const char* online;
        const char* offline;
        bool renderOffline;
        int factor;
    };
    const Case cases[] = {
        {44100, "1x", "8x", false, 1}, {44100, "2x", "1x", false, 2}, {44100, "4x", "1x", false, 4},
        {44100, "8x", "1x", false, 8}, {44100, "1x", "8x", true, 8},  {44100, "8x", "2x", true, 2},
        {96000, "2x", "1x", false, 2}, {96000, "4x", "1x", false, 4}, {96000, "8x", "1x", false, 4},
        {96000, "1x", "8x", true, 4},  {96000, "1x", "1x", true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, online " << c.online << ", offline " << c.offline
                                        << (c.renderOffline ? ", rendering offline" : ""));
        auto attributes = sine();
        attributes.emplace_back("OnlineQuality", c.online);
        attributes.emplace_back("OfflineQuality", c.offline);
        applyState(attributes);
        const auto audio = play(1.0, {{0.1, on(1, 69)}}, c.rate, 512, c.renderOffline);
        MessagePump::runFor(200); // latency reaches the host through the plug-in's message thread
        EXPECT_EQ(host().instance().getLatencySamples(), latencyOfFactor.at(c.factor));
        EXPECT_NEAR(pitch(audio, 0.5, 1.0, c.rate), 440.0, 440.0 * 2.0e-4) << "oversampled voices in tune";
    }
}

TEST_F(HostNotes, EightTimesOversamplingAt96kHzRendersAsFourTimes)
{
    // 8x would run the voices at 768 kHz: above 384 kHz the factor halves. The 4x and 8x oversamplers
    // both report 3 samples, so the output shows the cap: at 96 kHz 8x renders what 4x renders, while at
    // 44.1 kHz their filters differ (by about 0.2 samples of delay).
    const auto render = [&](double sampleRate, const char* quality)
    {
        auto attributes = sine();
        attributes.emplace_back("OnlineQuality", quality);
        applyState(attributes);
        play(0.1, {{0.0, on(1, 69)}}, sampleRate, 512); // voices settle on the new settings
        return play(0.6, {{0.1, on(1, 69)}}, sampleRate, 512);
    };
    const auto largestDifference = [](const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float d = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                d = std::max(d, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
        return d;
    };
    for (const double sampleRate : {96000.0, 44100.0})
    {
        SCOPED_TRACE(sampleRate);
        const auto four = render(sampleRate, "4x");
        const auto eight = render(sampleRate, "8x");
        ASSERT_GT(peak(four, 0, four.getNumSamples()), 0.05f);
        if (sampleRate == 96000.0)
            EXPECT_LT(largestDifference(four, eight), 1.0e-5f);
        else
            EXPECT_GT(largestDifference(four, eight), 1.0e-4f);
    }
}

TEST_F(HostNotes, TheCommandsOfflineFlagRendersAtTheOfflineQuality)
{
    // Each command run is a fresh plug-in, so equal settings render equal samples.
    const auto render = [&](const char* online, const char* offline, bool offlineFlag)
    {
        auto state = std::make_unique<juce::XmlElement>(*initialState);
        for (const auto& [key, value] : sine())
            state->setAttribute(key, value);
        state->setAttribute("RandUniPhz", "0");
        state->setAttribute("OnlineQuality", online);
        state->setAttribute("OfflineQuality", offline);
        const auto stateFile = tempFile("quality-state.xml");
        zezi::host::StateChunk::writeFile(*state, stateFile);
        const auto out = tempFile("quality.wav");
        out.deleteFile();
        std::vector<std::string> args{"render",        out.getFullPathName().toStdString(),
                                      "--module",      vst3Module().getFullPathName().toStdString(),
                                      "--state",       stateFile.getFullPathName().toStdString(),
                                      "--sample-rate", "44100",
                                      "--seconds",     "0.5",
                                      "--notes",       "69:0.05:1",
                                      "--float"};
        if (offlineFlag)
            args.push_back("--offline");
        const auto run = HostProcess::run(args);
        EXPECT_FALSE(run.crashed) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;

        juce::AudioBuffer<float> audio;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(
            wav.createReaderFor(out.createInputStream().release(), true));
        if (reader != nullptr)
        {
            audio.setSize(static_cast<int>(reader->numChannels), static_cast<int>(reader->lengthInSamples));
            reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
        }
        return audio;
    };
    const auto largestDifference = [](const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float d = 0.0f;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                d = std::max(d, std::abs(a.getSample(ch, i) - b.getSample(ch, i)));
        return d;
    };

    const auto offline = render("1x", "8x", true);
    const auto onlineAtEight = render("8x", "1x", false);
    const auto online = render("1x", "8x", false);
    ASSERT_EQ(offline.getNumSamples(), 22050);
    ASSERT_EQ(onlineAtEight.getNumSamples(), 22050);
    ASSERT_EQ(online.getNumSamples(), 22050);
    ASSERT_GT(peak(offline, 0, offline.getNumSamples()), 0.05f);
    EXPECT_LT(largestDifference(offline, onlineAtEight), 1.0e-6f) << "--offline plays the offline quality";
    EXPECT_GT(largestDifference(offline, online), 1.0e-4f) << "and the online quality without it";
}

TEST_F(HostNotes, SoftClipKeepsEverySampleWithinUnity)
{
    for (const bool clip : {false, true})
    {
        SCOPED_TRACE(clip ? "soft clip on" : "soft clip off");
        applyState({{"SoftClip", clip ? "1" : "0"}, {"OutGain", "1"}}); // (1 / 0.7)^3: almost +9.3 dB
        const auto audio = play(
            1.5,
            {{0.0, on(1, 48, 127)}, {0.0, on(1, 55, 127)}, {0.0, on(1, 60, 127)}, {0.0, on(1, 64, 127)}});
        ASSERT_TRUE(allFinite(audio));
        if (clip)
            EXPECT_LE(peak(audio, 0, audio.getNumSamples()), 1.0f);
        else
            EXPECT_GT(peak(audio, 0, audio.getNumSamples()), 1.2f) << "the chord is loud enough to need it";
    }
}

TEST_F(HostNotes, OutputGainFollowsItsCubicLawAndDuzorMixChangesNothingWithAnEmptyRow)
{
    // Unison phases fixed, so that two renders of the same notes agree sample for sample.
    const auto render = [&](const char* gain, const char* duzorMix)
    {
        applyState({{"RandUniPhz", "0"}, {"OutGain", gain}, {"DUZORMix", duzorMix}});
        return play(0.5, {{0.0, on(1, 64, 90)}, {0.0, on(1, 71, 90)}, {0.3, off(1, 64)}});
    };
    render("0.7", "1"); // the voices' control smoothers settle from the last test's settings
    const auto reference = render("0.7", "1"); // unity gain, all wet
    ASSERT_GT(peak(reference, 0, reference.getNumSamples()), 0.05f);

    struct Case
    {
        const char* gain;
        const char* duzorMix;
        double factor; // (gain / 0.7)^3
    };
    const Case cases[] = {{"0.7", "0", 1.0},       {"0.7", "0.5", 1.0},         {"0.35", "1", 0.125},
                          {"1", "1", 1.0 / 0.343}, {"0.6", "0", 216.0 / 343.0}, {"0", "1", 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "gain " << c.gain << ", DUZOR mix " << c.duzorMix);
        const auto audio = render(c.gain, c.duzorMix);
        ASSERT_EQ(audio.getNumSamples(), reference.getNumSamples());
        // The gain smoother glides from the last render's gain at first, and a one-pole step in float
        // stalls a few ulps short of its target.
        const int from = c.factor == 1.0 ? 0 : static_cast<int>(0.2 * rate);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = from; i < audio.getNumSamples(); ++i)
                if (c.factor == 1.0)
                    ASSERT_EQ(audio.getSample(ch, i), reference.getSample(ch, i))
                        << "channel " << ch << ", sample " << i;
                else
                    ASSERT_NEAR(audio.getSample(ch, i), reference.getSample(ch, i) * c.factor,
                                1.0e-7 + 1.0e-4 * std::abs(audio.getSample(ch, i)))
                        << "channel " << ch << ", sample " << i;
    }
}
} // namespace zezi::e2e
