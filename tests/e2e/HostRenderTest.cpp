// Rendering through the real VST3 module, in-process and through the zezi-host command.
#include "HostProcess.h"
#include "PluginFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zezi::e2e
{
namespace
{
struct WavFile
{
    int channels = 0;
    juce::int64 length = 0;
    double sampleRate = 0.0;
    unsigned int bits = 0;
    bool isFloat = false;
    juce::AudioBuffer<float> audio;
};

WavFile readWav(const juce::File& file)
{
    WavFile wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader(
        format.createReaderFor(file.createInputStream().release(), true));
    if (reader == nullptr)
        return wav;
    wav.channels = static_cast<int>(reader->numChannels);
    wav.length = reader->lengthInSamples;
    wav.sampleRate = reader->sampleRate;
    wav.bits = reader->bitsPerSample;
    wav.isFloat = reader->usesFloatingPointData;
    wav.audio.setSize(wav.channels, static_cast<int>(wav.length));
    reader->read(&wav.audio, 0, static_cast<int>(wav.length), 0, true, true);
    return wav;
}
} // namespace

class HostRender : public PluginFixture
{
};

TEST_F(HostRender, CommandWritesFloatWavOfTheRequestedLength)
{
    struct Case
    {
        const char* sampleRate;
        const char* blockSize;
        const char* seconds;
        bool offline;
        juce::int64 expectedSamples;
    };
    // The last case ends on a partial block.
    const Case cases[] = {{"44100", "256", "1", false, 44100},
                          {"48000", "512", "1.5", true, 72000},
                          {"96000", "1000", "0.2505", false, 24048}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.sampleRate) + " Hz, block " + c.blockSize + ", " + c.seconds + " s");
        const auto out = tempFile("render.wav");
        out.deleteFile();
        std::vector<std::string> args{"render",        out.getFullPathName().toStdString(),
                                      "--module",      vst3Module().getFullPathName().toStdString(),
                                      "--sample-rate", c.sampleRate,
                                      "--block-size",  c.blockSize,
                                      "--seconds",     c.seconds,
                                      "--notes",       "60:0:0.1:100,64:0.05:0.5:90"};
        if (c.offline)
            args.push_back("--offline");

        const auto run = HostProcess::run(args);
        ASSERT_FALSE(run.crashed) << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const auto wav = readWav(out);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.length, c.expectedSamples);
        EXPECT_DOUBLE_EQ(wav.sampleRate, juce::String(c.sampleRate).getDoubleValue());
        EXPECT_EQ(wav.bits, 32u);
        EXPECT_TRUE(wav.isFloat);
        EXPECT_TRUE(allFinite(wav.audio));
    }
}

TEST_F(HostRender, CommandPlaysAMidiFile)
{
    juce::MidiMessageSequence track;
    track.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0.0);
    track.addEvent(juce::MidiMessage::noteOff(1, 60), 480.0);
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(960);
    midi.addTrack(track);
    const auto midiFile = tempFile("notes.mid");
    midiFile.deleteFile();
    {
        juce::FileOutputStream stream(midiFile);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(midi.writeTo(stream));
    }

    const auto out = tempFile("midi-render.wav");
    const auto run = HostProcess::run({"render", out.getFullPathName().toStdString(), "--module",
                                       vst3Module().getFullPathName().toStdString(), "--midi",
                                       midiFile.getFullPathName().toStdString(), "--seconds", "0.5"});
    ASSERT_FALSE(run.crashed) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readWav(out).length, 24000);
}

TEST_F(HostRender, BlocksAreFiniteAndSizedAsAsked)
{
    startSession(44100.0, 128);
    playNote(60, 0.0, 0.05);
    playNote(67, 0.01, 0.2, 127);
    const auto audio = renderBlocks(40);
    EXPECT_EQ(audio.getNumChannels(), 2);
    EXPECT_EQ(audio.getNumSamples(), 40 * 128);
    EXPECT_EQ(session().getBlocksRendered(), 40);
    EXPECT_EQ(session().getSamplePosition(), 40 * 128);
    EXPECT_TRUE(allFinite(audio));
}

TEST_F(HostRender, HostBypassSilencesTheOutputAfterOneFadeBlock)
{
    // A synthesizer has no input to pass through: once bypassed, one fading block, then silence.
    constexpr int blockSize = 256;
    constexpr int bypassFrom = 20;
    startSession(48000.0, blockSize);
    session().setBypassFromBlock(bypassFrom);
    playNote(60, 0.0, 5.0);
    playNote(64, 0.0, 5.0);
    const auto audio = renderBlocks(bypassFrom + 8);
    ASSERT_TRUE(allFinite(audio));

    const auto silentFrom = (bypassFrom + 1) * blockSize;
    EXPECT_EQ(peak(audio, silentFrom, audio.getNumSamples() - silentFrom), 0.0f);
    EXPECT_EQ(host().bypassParameter()->getValue(), 1.0f);

    // Leaving bypass: the module runs again (the next session starts unbypassed).
    startSession(48000.0, blockSize);
    renderBlocks(2);
    EXPECT_EQ(host().bypassParameter()->getValue(), 0.0f);
}

TEST(HostBypassSequence, OneFadingBlockOutAndOneSilentBlockBeforeFadingBackIn)
{
    constexpr int n = 256;
    zezi::host::PluginHost fresh(PluginFixture::vst3Module()); // a new processor, its bypass machine at rest
    zezi::host::RenderSession s(fresh.instance(), 48000.0, n, false);
    s.schedule(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    s.schedule(juce::MidiMessage::noteOn(1, 67, static_cast<juce::uint8>(100)), 0);

    const auto next = [&]
    {
        juce::AudioBuffer<float> block(s.getNumChannels(), n);
        block.clear();
        s.renderBlock(block, 0, n);
        return block;
    };
    const auto peakOf = [](const juce::AudioBuffer<float>& b)
    {
        return b.getMagnitude(0, b.getNumSamples());
    };

    juce::AudioBuffer<float> running;
    for (int i = 0; i < 40; ++i)
        running = next();
    const auto level = peakOf(running);
    if (level < 1.0e-4f)
        GTEST_SKIP() << "the plug-in does not sound yet";

    s.setBypassed(true);
    const auto fadeOut = next();
    EXPECT_GT(peakOf(fadeOut), 0.0f);
    for (int ch = 0; ch < fadeOut.getNumChannels(); ++ch)
        EXPECT_LE(std::abs(fadeOut.getSample(ch, n - 1)), 4.0f * level / n) << "the fade ends near silence";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(peakOf(next()), 0.0f) << "bypassed block " << i;

    s.setBypassed(false);
    EXPECT_EQ(peakOf(next()), 0.0f) << "leaving bypass costs one silent block";
    const auto fadeIn = next();
    for (int ch = 0; ch < fadeIn.getNumChannels(); ++ch)
        EXPECT_EQ(fadeIn.getSample(ch, 0), 0.0f) << "the fade-in starts from silence";
    EXPECT_GT(peakOf(fadeIn), 0.0f);
    EXPECT_GT(peakOf(next()), 0.0f);
}
} // namespace zezi::e2e
