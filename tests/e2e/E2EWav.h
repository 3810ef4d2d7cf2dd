#pragma once

// Reading back the WAV files the tools write.
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>
#include <vector>

namespace zezi::e2e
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

/** The chunk names of a RIFF/WAVE file in order, or nothing when it is not one. */
inline std::vector<std::string> chunkNames(const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (!file.loadFileAsData(bytes) || bytes.getSize() < 12)
        return {};
    const auto* data = static_cast<const char*>(bytes.getData());
    if (std::string(data, 4) != "RIFF" || std::string(data + 8, 4) != "WAVE")
        return {};
    std::vector<std::string> names;
    for (std::size_t at = 12; at + 8 <= bytes.getSize();)
    {
        names.emplace_back(data + at, 4);
        const auto size = juce::ByteOrder::littleEndianInt(data + at + 4);
        at += 8 + size + (size & 1u);
    }
    return names;
}

/** The file's format and samples; no channels when it does not open. */
inline WavFile readWav(const juce::File& file)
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
} // namespace zezi::e2e
