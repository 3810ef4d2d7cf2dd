/*
 * Streams blocks of float audio into a WAV file whose header goes out before the samples. The
 * constructor derives that header from the expected frame count, write interleaves and encodes
 * each block through the shared scratch string, and finish compares the frames written with those
 * announced, rewinding to replace the header when they differ. Lengths pass checkLength before the
 * header narrows them to 32 bits. finish must come last, after all blocks.
 */
#include "WavWriter.h"

#include "HostError.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zezi::host
{
namespace
{
constexpr std::uint16_t pcmTag = 1;
constexpr std::uint16_t floatTag = 3;
// What the RIFF header's 32-bit sizes can hold, less the header itself.
constexpr std::int64_t maxDataBytes = std::numeric_limits<std::uint32_t>::max() - 64;

void putLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

int bytesPerSample(WavWriter::Format format)
{
    return format == WavWriter::Format::pcm24 ? 3 : 4;
}
} // namespace

WavWriter::WavWriter(const juce::File& file, double rate, int numChannels, Format fmt, std::int64_t frames)
    : out(file, {}), channels(numChannels), sampleRate(rate), format(fmt),
      expectedFrames(std::max<std::int64_t>(frames, 0))
{
    if (channels < 1)
        out.fail("the plug-in has no output channels");
    checkLength(expectedFrames);
    writeHeader(expectedFrames);
}

void WavWriter::checkLength(std::int64_t frames)
{
    // The product is taken in 64 bits because frames comes first. Stereo pcm24 needs 6 bytes a
    // frame, so 715827871 frames still pass and one more fails.
    if (frames * channels * bytesPerSample(format) > maxDataBytes)
        out.fail("the render is too long for a WAV file (at most 4 GB)");
}

void WavWriter::writeHeader(std::int64_t frames)
{
    const bool isFloat = format == Format::float32;
    const auto sampleBytes = static_cast<std::uint32_t>(bytesPerSample(format));
    const auto frameBytes = sampleBytes * static_cast<std::uint32_t>(channels);
    const auto dataBytes = static_cast<std::uint32_t>(frames) * frameBytes;
    const std::uint32_t fmtBytes = isFloat ? 18 : 16;
    const std::uint32_t factBytes = isFloat ? 12 : 0;
    // Five mono pcm24 frames give 15 data bytes and a pad of 1. The RIFF size counts the pad, 4 +
    // 24 + 24 = 52, while the data chunk's own size stays 15.
    const std::uint32_t pad = dataBytes & 1u;

    std::string header = "RIFF";
    putLittleEndian(header, 4 + (8 + fmtBytes) + factBytes + (8 + dataBytes + pad), 4);
    header += "WAVEfmt ";
    putLittleEndian(header, fmtBytes, 4);
    putLittleEndian(header, isFloat ? floatTag : pcmTag, 2);
    putLittleEndian(header, static_cast<std::uint32_t>(channels), 2);
    const auto rate = static_cast<std::uint32_t>(std::llround(sampleRate));
    putLittleEndian(header, rate, 4);
    putLittleEndian(header, rate * frameBytes, 4);
    putLittleEndian(header, frameBytes, 2);
    putLittleEndian(header, sampleBytes * 8, 2);
    if (isFloat)
    {
        putLittleEndian(header, 0, 2); // no extension
        header += "fact";
        putLittleEndian(header, 4, 4);
        putLittleEndian(header, static_cast<std::uint32_t>(frames), 4);
    }
    header += "data";
    putLittleEndian(header, dataBytes, 4);
    out.write(header.data(), header.size());
}

std::int32_t WavWriter::toPcm24(float sample) noexcept
{
    constexpr double scale = 8388607.0;
    const double v = std::isfinite(sample) ? std::round(static_cast<double>(sample) * scale) : 0.0;
    return static_cast<std::int32_t>(juce::jlimit(-8388608.0, scale, v));
}

void WavWriter::write(const juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    jassert(buffer.getNumChannels() >= channels);
    if (numFrames <= 0)
        return;
    checkLength(framesWritten + numFrames);
    scratch.clear();
    for (int i = start; i < start + numFrames; ++i)
        for (int ch = 0; ch < channels; ++ch)
        {
            const float sample = buffer.getSample(ch, i);
            if (format == Format::pcm24)
                putLittleEndian(scratch, static_cast<std::uint32_t>(toPcm24(sample)), 3);
            else
            {
                std::uint32_t bits;
                std::memcpy(&bits, &sample, sizeof bits);
                putLittleEndian(scratch, bits, 4);
            }
        }
    out.write(scratch.data(), scratch.size());
    framesWritten += numFrames;
}

void WavWriter::finish()
{
    const auto dataBytes = framesWritten * channels * bytesPerSample(format);
    // The pad has to go out before the rewind, while the output still stands at the end of the
    // samples.
    if ((dataBytes & 1) != 0)
        out.write("", 1); // chunks keep an even length
    if (framesWritten != expectedFrames)
    {
        if (!out.rewind())
            out.fail("the length changed and the output cannot go back to mend the header");
        // The header's size depends only on the format, 44 bytes for pcm24 and 58 for float32, so
        // the new one covers the old exactly and leaves the samples untouched.
        writeHeader(framesWritten);
    }
    out.finish();
}
} // namespace zezi::host
