#include "RenderSession.h"

#include "HostError.h"
#include "MessagePump.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace zezi::host
{
namespace
{
constexpr double hostTempo = 120.0;

std::unique_ptr<juce::AudioFormatWriter> openWavWriter(const juce::File& file, double sampleRate,
                                                       int channels)
{
    const auto path = HostError::quoted(file.getFullPathName().toStdString());
    if (!file.getParentDirectory().isDirectory())
        throw HostError("cannot write " + path + ": the folder does not exist");
    if (file.isDirectory())
        throw HostError("cannot write " + path + ": it is a folder");
    if (channels < 1)
        throw HostError("cannot write " + path + ": the plug-in has no output channels");

    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        throw HostError("cannot write " + path);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), sampleRate, static_cast<unsigned int>(channels), 32, {}, 0));
    if (writer == nullptr)
    {
        stream.reset();
        file.deleteFile();
        throw HostError("cannot create a WAV writer for " + path);
    }
    stream.release(); // the writer owns the stream now
    return writer;
}

bool deliveredFirst(const std::pair<juce::int64, juce::MidiMessage>& a,
                    const std::pair<juce::int64, juce::MidiMessage>& b)
{
    // At the same sample a note-off goes first, so that a note repeated back to back sounds again.
    if (a.first != b.first)
        return a.first < b.first;
    return a.second.isNoteOff() && !b.second.isNoteOff();
}
} // namespace

RenderSession::RenderSession(juce::AudioPluginInstance& p, double rate, int size, bool offline)
    : plugin(p), sampleRate(rate), blockSize(size)
{
    if (!(rate >= 8000.0 && rate <= 768000.0))
        throw HostError("sample rate must be from 8000 to 768000 Hz");
    if (size < 1 || size > 65536)
        throw HostError("block size must be from 1 to 65536 samples");

    plugin.enableAllBuses();
    plugin.setPlayHead(this);
    plugin.setNonRealtime(offline);
    plugin.prepareToPlay(sampleRate, blockSize);

    numChannels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    scratch.setSize(std::max(numChannels, 1), blockSize);
    midi.ensureSize(4096);
}

RenderSession::~RenderSession()
{
    plugin.releaseResources();
    plugin.setPlayHead(nullptr);
}

void RenderSession::schedule(const juce::MidiMessage& message, juce::int64 samplePosition)
{
    pending.emplace_back(std::max<juce::int64>(samplePosition, 0), message);
    std::stable_sort(pending.begin() + static_cast<std::ptrdiff_t>(nextPending), pending.end(),
                     deliveredFirst);
}

void RenderSession::schedule(const juce::MidiMessageSequence& sequence)
{
    for (const auto* event : sequence)
    {
        const auto& message = event->message;
        if (message.isMetaEvent() || message.isSysEx() || !std::isfinite(message.getTimeStamp()))
            continue;
        const auto at =
            static_cast<juce::int64>(std::llround(std::max(0.0, message.getTimeStamp()) * sampleRate));
        pending.emplace_back(at, message);
    }
    std::stable_sort(pending.begin() + static_cast<std::ptrdiff_t>(nextPending), pending.end(),
                     deliveredFirst);
}

void RenderSession::collectMidi(int numSamples)
{
    midi.clear();
    const auto end = position + numSamples;
    while (nextPending < pending.size() && pending[nextPending].first < end)
    {
        const auto offset = std::max<juce::int64>(pending[nextPending].first - position, 0);
        midi.addEvent(pending[nextPending].second, static_cast<int>(offset));
        ++nextPending;
    }
}

void RenderSession::renderBlock(juce::AudioBuffer<float>& dest, int destStart, int numSamples)
{
    jassert(numSamples >= 0 && numSamples <= blockSize);
    numSamples = juce::jlimit(0, blockSize, numSamples);

    juce::AudioBuffer<float> block(scratch.getArrayOfWritePointers(), scratch.getNumChannels(), numSamples);
    block.clear();
    collectMidi(numSamples);

    if (bypassed || (bypassFromBlock >= 0 && blocksRendered >= bypassFromBlock))
        plugin.processBlockBypassed(block, midi);
    else
        plugin.processBlock(block, midi);

    const auto channels = std::min(dest.getNumChannels(), numChannels);
    const auto count = std::min(numSamples, dest.getNumSamples() - destStart);
    for (int ch = 0; ch < channels && count > 0; ++ch)
        dest.copyFrom(ch, destStart, block, ch, 0, count);

    position += numSamples;
    ++blocksRendered;
    // A DAW's message thread keeps running while it renders: let deferred work and timers run.
    MessagePump::dispatchPending();
}

juce::AudioBuffer<float> RenderSession::renderBlocks(int numBlocks)
{
    return renderSamples(static_cast<juce::int64>(std::max(numBlocks, 0)) * blockSize);
}

juce::AudioBuffer<float> RenderSession::renderSamples(juce::int64 numSamples)
{
    constexpr juce::int64 maxSamples = std::numeric_limits<int>::max();
    if (numSamples < 0 || numSamples > maxSamples)
        throw HostError("the render is too long");

    juce::AudioBuffer<float> out(numChannels, static_cast<int>(numSamples));
    out.clear();
    for (juce::int64 done = 0; done < numSamples;)
    {
        const auto n = static_cast<int>(std::min<juce::int64>(blockSize, numSamples - done));
        renderBlock(out, static_cast<int>(done), n);
        done += n;
    }
    return out;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderSession::getPosition() const
{
    PositionInfo info;
    info.setBpm(hostTempo);
    info.setTimeSignature(TimeSignature{});
    info.setTimeInSamples(position);
    info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
    const auto quarterNotes = static_cast<double>(position) / sampleRate * hostTempo / 60.0;
    info.setPpqPosition(quarterNotes);
    info.setPpqPositionOfLastBarStart(std::floor(quarterNotes / 4.0) * 4.0);
    info.setIsPlaying(true);
    info.setIsLooping(false);
    info.setIsRecording(false);
    return info;
}

float RenderSession::renderToWav(juce::int64 numSamples, const juce::File& file)
{
    if (numSamples < 0)
        throw HostError("the render length is negative");

    auto writer = openWavWriter(file, sampleRate, numChannels);
    juce::AudioBuffer<float> block(numChannels, blockSize);
    float peak = 0.0f;
    for (juce::int64 done = 0; done < numSamples;)
    {
        const auto n = static_cast<int>(std::min<juce::int64>(blockSize, numSamples - done));
        block.clear();
        renderBlock(block, 0, n);
        for (int ch = 0; ch < numChannels; ++ch)
            peak = std::max(peak, block.getMagnitude(ch, 0, n));
        if (!writer->writeFromAudioSampleBuffer(block, 0, n))
        {
            writer.reset();
            file.deleteFile();
            throw HostError("cannot write audio to " +
                            HostError::quoted(file.getFullPathName().toStdString()));
        }
        done += n;
    }
    return peak;
}

void RenderSession::writeWav(const juce::AudioBuffer<float>& buffer, double sampleRate,
                             const juce::File& file)
{
    auto writer = openWavWriter(file, sampleRate, buffer.getNumChannels());
    if (!writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()))
    {
        writer.reset();
        file.deleteFile();
        throw HostError("cannot write audio to " + HostError::quoted(file.getFullPathName().toStdString()));
    }
}
} // namespace zezi::host
