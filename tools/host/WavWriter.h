#pragma once

#include "OutputFile.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>

namespace zezi::host
{
/** Writes a plain RIFF/WAVE file: a "fmt " chunk and a "data" chunk (and the "fact" chunk that float data
    needs), no other chunk. The header announces the expected length, so a render of known length can be
    written to a pipe; a file whose length turns out different has its header mended at the end.
    Failures throw HostError naming the file and the system's cause. */
class WavWriter
{
public:
    enum class Format
    {
        pcm24,  // 24-bit integer PCM, what most tools open
        float32 // 32-bit IEEE float, exact to the plug-in's samples
    };

    /** Opens the file and writes the header; a writer that is never finished removes what it wrote. */
    WavWriter(const juce::File& file, double sampleRate, int channels, Format format,
              std::int64_t expectedFrames);

    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const juce::AudioBuffer<float>& buffer, int start, int numFrames);

    /** Mends the header when the length differs from the expected one, flushes and closes the file. */
    void finish();

    /** The 24-bit code of a sample: rounded, clipped to the format's range. */
    static std::int32_t toPcm24(float sample) noexcept;

private:
    void writeHeader(std::int64_t frames);
    void checkLength(std::int64_t frames);

    OutputFile out;
    int channels;
    double sampleRate;
    Format format;
    std::int64_t expectedFrames;
    std::int64_t framesWritten = 0;
    std::string scratch;
};
} // namespace zezi::host
