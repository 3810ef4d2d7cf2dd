// Rendering through the real VST3 module, in-process and through the zezi-host command.
#include "E2EWav.h"
#include "HostProcess.h"
#include "PluginFixture.h"

#include "WavWriter.h"

#include <limits>
#include <string>
#include <vector>

namespace zezi::e2e
{
class HostRender : public PluginFixture
{
};

TEST_F(HostRender, CommandWritesAPlainWavOfTheRequestedLength)
{
    struct Case
    {
        const char* sampleRate;
        const char* blockSize;
        const char* seconds;
        bool offline;
        bool asFloat;
        // Sample rate times seconds: 96000 * 0.2505 = 24048, which is 24 blocks of 1000 and 48
        // samples more, so a length rounded to whole blocks would fail.
        juce::int64 expectedSamples;
    };
    // The last case ends on a partial block.
    const Case cases[] = {{"44100", "256", "1", false, false, 44100},
                          {"48000", "512", "1.5", true, true, 72000},
                          {"96000", "1000", "0.2505", false, false, 24048}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.sampleRate) + " Hz, block " + c.blockSize + ", " + c.seconds + " s");
        const auto out = tempFile("render.wav");
        // Whatever is read back below must come from this run, not from an earlier one.
        out.deleteFile();
        std::vector<std::string> args{"render",        out.getFullPathName().toStdString(),
                                      "--module",      vst3Module().getFullPathName().toStdString(),
                                      "--sample-rate", c.sampleRate,
                                      "--block-size",  c.blockSize,
                                      "--seconds",     c.seconds,
                                      "--notes",       "60:0:0.1:100,64:0.05:0.5:90"};
        if (c.offline)
            args.push_back("--offline");
        if (c.asFloat)
            args.push_back("--float");

        const auto run = HostProcess::run(args);
        ASSERT_FALSE(run.crashed) << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const auto wav = readWav(out);
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.length, c.expectedSamples);
        EXPECT_DOUBLE_EQ(wav.sampleRate, juce::String(c.sampleRate).getDoubleValue());
        EXPECT_EQ(wav.bits, c.asFloat ? 32u : 24u);
        EXPECT_EQ(wav.isFloat, c.asFloat);
        EXPECT_TRUE(allFinite(wav.audio));
        // Silence is finite too, so the level has to be checked as well.
        EXPECT_GT(peak(wav.audio, 0, wav.audio.getNumSamples()), 0.01f);
        // Nothing but the chunks the format needs, so that every reader opens it.
        const std::vector<std::string> plain{"fmt ", "data"}, withFact{"fmt ", "fact", "data"};
        // A float file carries a fact chunk because the WAV format asks for one with any encoding
        // other than PCM.
        EXPECT_EQ(chunkNames(out), c.asFloat ? withFact : plain);
    }
}

// With --tail the notes still held at the end are released and the render runs on until the release has
// died away: the file ends on 0.1 s below -90 dBFS, well before the tail's limit.
TEST_F(HostRender, TailRendersTheReleaseUntilSilence)
{
    const auto out = tempFile("tail.wav");
    out.deleteFile();
    // The first note ends within the half second. The second would be held far beyond it and
    // beyond the 20 s tail, so the render can only fall silent early if the command releases it.
    const auto run = HostProcess::run({"render", out.getFullPathName().toStdString(), "--module",
                                       vst3Module().getFullPathName().toStdString(), "--seconds", "0.5",
                                       "--tail", "20", "--notes", "48:0:0.3,60:0.1:30"});
    ASSERT_FALSE(run.crashed) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;

    const auto wav = readWav(out);
    const auto rate = 48000;
    // More than 28800 samples: the 24000 asked for and the 4800 of closing silence, with some
    // release between them.
    ASSERT_GT(wav.length, rate / 2 + rate / 10) << "the tail follows the half second";
    // A render that ran to the tail's limit would last about 20.5 s, so staying under 15 s shows
    // that silence ended it.
    EXPECT_LT(wav.length, rate * 15) << "the held note was released at the end";
    const auto n = static_cast<int>(wav.length);
    EXPECT_GT(peak(wav.audio, rate / 2 - 512, 512), 0.01f) << "the note still sounds when the tail begins";
    // -90 dBFS is 10^(-90/20), about 3.16e-5; the bound is rounded up slightly.
    EXPECT_LT(peak(wav.audio, n - rate / 10, rate / 10), 3.2e-5f);
    const auto report = juce::JSON::parse(juce::String(run.out));
    // The command reports in JSON on its standard output. A missing "samples" reads as 0, which
    // cannot equal the length checked above.
    EXPECT_EQ(static_cast<juce::int64>(report.getProperty("samples", 0)), wav.length);
}

TEST(HostWavWriter, PcmCodesAndTheLengthMendedAfterwards)
{
    struct Case
    {
        float sample;
        std::int32_t code;
    };
    // Full scale is 8388607 on both sides, so 0.5 gives 4194303.5 and rounds to 4194304. Only
    // values beyond full scale reach the clamp, where the negative end goes one code further, to
    // -8388608. NaN and infinity become silence, not a full-scale click.
    const Case cases[] = {{0.0f, 0},
                          {1.0f, 8388607},
                          {-1.0f, -8388607},
                          {2.0f, 8388607},
                          {-2.0f, -8388608},
                          {0.5f, 4194304},
                          {3.0f / 8388607.0f, 3},
                          {std::numeric_limits<float>::quiet_NaN(), 0},
                          {std::numeric_limits<float>::infinity(), 0}};
    juce::AudioBuffer<float> buffer(1, static_cast<int>(std::size(cases)));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(zezi::host::WavWriter::toPcm24(cases[i].sample), cases[i].code);
        buffer.setSample(0, i, cases[i].sample);
    }

    // Announced longer than written: the header is mended, the odd-sized data chunk padded.
    const auto file = PluginFixture::tempFile("writer.wav");
    {
        // Nine mono samples of three bytes make 27 bytes of data, which needs one padding byte,
        // against 1000 samples announced.
        zezi::host::WavWriter writer(file, 44100.0, 1, zezi::host::WavWriter::Format::pcm24, 1000);
        writer.write(buffer, 0, buffer.getNumSamples());
        writer.finish();
    }
    EXPECT_EQ(chunkNames(file), (std::vector<std::string>{"fmt ", "data"}));
    const auto wav = readWav(file);
    ASSERT_EQ(wav.length, buffer.getNumSamples());
    EXPECT_EQ(wav.bits, 24u);
    // The reader scales by 2^23, not by the writer's 8388607, so multiplying by 8388608 brings
    // back the stored code. A float's 24-bit significand holds each of these codes exactly.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        EXPECT_EQ(std::lround(wav.audio.getSample(0, i) * 8388608.0), cases[i].code) << i;

    // A writer that is not finished leaves the file already there as it was, and no new file behind.
    juce::MemoryBlock written;
    ASSERT_TRUE(file.loadFileAsData(written));
    const auto fresh = PluginFixture::tempFile("unfinished.wav");
    fresh.deleteFile();
    // Each writer is destroyed at the end of the loop body without finish, once over an existing
    // file and once where there is none.
    for (const auto& target : {file, fresh})
    {
        zezi::host::WavWriter writer(target, 44100.0, 1, zezi::host::WavWriter::Format::pcm24, 10);
        writer.write(buffer, 0, 2);
    }
    juce::MemoryBlock after;
    ASSERT_TRUE(file.loadFileAsData(after));
    EXPECT_TRUE(after == written);
    EXPECT_FALSE(fresh.exists());
    // Looks in the target's own directory for names made of a dot, the target's name and a further
    // suffix, as in ".writer.wav.*".
    for (const auto& target : {file, fresh})
        EXPECT_TRUE(target.getParentDirectory()
                        .findChildFiles(juce::File::findFiles, false, "." + target.getFileName() + ".*")
                        .isEmpty())
            << "no temporary file is left beside " << target.getFileName();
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
    // FileOutputStream appends to a file that exists, so an old one has to go first.
    midiFile.deleteFile();
    {
        // The inner scope closes the stream, so the whole file is on disk before the other process
        // opens it.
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
    // The length follows --seconds at the default 48000 Hz, not the MIDI file: its note ends after
    // 480 of 960 ticks per quarter, 0.25 s at the standard 120 beats per minute.
    EXPECT_EQ(readWav(out).length, 24000);
}

TEST_F(HostRender, BlocksAreFiniteAndSizedAsAsked)
{
    // 40 blocks of 128 are 5120 samples, about 0.116 s, so the first note ends inside the render
    // and the second is still held when it stops.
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
    // Blocks 0 to 19 run, block 20 fades, and 21 to 27 must be silent: samples 5376 to 7167. The
    // notes last far longer than the render, so their release cannot be what silences it.
    constexpr int bypassFrom = 20;
    startSession(48000.0, blockSize);
    session().setBypassFromBlock(bypassFrom);
    playNote(60, 0.0, 5.0);
    playNote(64, 0.0, 5.0);
    const auto audio = renderBlocks(bypassFrom + 8);
    ASSERT_TRUE(allFinite(audio));

    const auto silentFrom = (bypassFrom + 1) * blockSize;
    // Exactly zero, not merely quiet: a release or reverb leaking through would show here.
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
    // Declared after the host whose instance it plays, so it is destroyed first.
    zezi::host::RenderSession s(fresh.instance(), 48000.0, n, false);
    s.schedule(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    s.schedule(juce::MidiMessage::noteOn(1, 67, static_cast<juce::uint8>(100)), 0);

    // Each call renders one block and moves the session on, so the order and number of the calls
    // below are the sequence under test.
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
    // 40 blocks are 10240 samples, about 0.21 s, which gives the notes time to build up. Only the
    // last block is kept, as the level to compare the fade with.
    for (int i = 0; i < 40; ++i)
        running = next();
    const auto level = peakOf(running);
    if (level < 1.0e-4f)
        GTEST_SKIP() << "the plug-in does not sound yet";

    s.setBypassed(true);
    const auto fadeOut = next();
    EXPECT_GT(peakOf(fadeOut), 0.0f);
    // The bound is 4/256, or 1/64, of the running level; a linear fade over the block would end
    // near 1/256 of it.
    for (int ch = 0; ch < fadeOut.getNumChannels(); ++ch)
        EXPECT_LE(std::abs(fadeOut.getSample(ch, n - 1)), 4.0f * level / n) << "the fade ends near silence";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(peakOf(next()), 0.0f) << "bypassed block " << i;

    s.setBypassed(false);
    // This call uses up the silent block, so the next one is the fade-in.
    EXPECT_EQ(peakOf(next()), 0.0f) << "leaving bypass costs one silent block";
    const auto fadeIn = next();
    for (int ch = 0; ch < fadeIn.getNumChannels(); ++ch)
        EXPECT_EQ(fadeIn.getSample(ch, 0), 0.0f) << "the fade-in starts from silence";
    EXPECT_GT(peakOf(fadeIn), 0.0f);
    // The block after the fade must sound too, so that bypass is truly left and the held notes go
    // on.
    EXPECT_GT(peakOf(next()), 0.0f);
}
} // namespace zezi::e2e
