/*
 * Drives a plug-in block by block, feeding it scheduled MIDI and serving as its play head.
 * Scheduling puts events into pending; renderBlock takes those that fall in the current block,
 * processes the audio, copies it out and advances the position. renderSamples and renderToWav both
 * go through renderBlock, so successive calls continue one timeline. Construction prepares the
 * plug-in and destruction releases it, so the plug-in must outlive the session.
 */
#include "RenderSession.h"

#include "HostError.h"
#include "MessagePump.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zezi::host
{
namespace
{
bool deliveredFirst(const std::pair<juce::int64, juce::MidiMessage>& a,
                    const std::pair<juce::int64, juce::MidiMessage>& b)
{
    // At the same sample a note-off goes first, so that a note repeated back to back sounds again.
    if (a.first != b.first)
        return a.first < b.first;
    // A note-on with velocity 0 counts as a note-off here too. Other events at the same sample
    // compare equal, and the stable sort keeps them in the order they were scheduled.
    return a.second.isNoteOff() && !b.second.isNoteOff();
}
} // namespace

RenderSession::RenderSession(juce::AudioPluginInstance& p, double rate, int size, bool offline)
    : plugin(p), sampleRate(rate), blockSize(size)
{
    // Runs before the plug-in is touched: when a constructor throws, the destructor does not run
    // to undo the preparation.
    checkSettings(rate, size);

    // Buses, play head and offline mode are set before prepareToPlay so that the plug-in prepares
    // for them, and the channel counts are read below once the buses are enabled.
    plugin.enableAllBuses();
    plugin.setPlayHead(this);
    plugin.setNonRealtime(offline);
    plugin.prepareToPlay(sampleRate, blockSize);

    numChannels = std::max(plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    scratch.setSize(std::max(numChannels, 1), blockSize);
    midi.ensureSize(4096);
}

void RenderSession::checkSettings(double rate, int size)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(rate >= 8000.0 && rate <= 768000.0))
        throw HostError("sample rate must be from 8000 to 768000 Hz");
    if (size < 1 || size > 65536)
        throw HostError("block size must be from 1 to 65536 samples");
}

RenderSession::~RenderSession()
{
    plugin.releaseResources();
    // The plug-in holds a plain pointer to this session, which would dangle after destruction.
    plugin.setPlayHead(nullptr);
}

void RenderSession::schedule(const juce::MidiMessage& message, juce::int64 samplePosition)
{
    // A negative position becomes 0. The sort starts at nextPending: the events before it are
    // already delivered, and releaseHeldNotes reads them as history.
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
        // Seconds become the nearest sample: 0.5 s at 44100 Hz gives 22050. The sort waits until
        // the whole sequence has been added.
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
        // Offsets count from the start of the block. With the position at 512 and 512 samples to
        // render, an event at 600 gets offset 88, while one at 1024 waits for the next block. An
        // event scheduled in the past is played at offset 0.
        const auto offset = std::max<juce::int64>(pending[nextPending].first - position, 0);
        midi.addEvent(pending[nextPending].second, static_cast<int>(offset));
        ++nextPending;
    }
}

void RenderSession::renderBlock(juce::AudioBuffer<float>& dest, int destStart, int numSamples)
{
    jassert(numSamples >= 0 && numSamples <= blockSize);
    numSamples = juce::jlimit(0, blockSize, numSamples);

    // Refers to the scratch memory without allocating; it may be shorter than a full block.
    juce::AudioBuffer<float> block(scratch.getArrayOfWritePointers(), scratch.getNumChannels(), numSamples);
    block.clear();
    collectMidi(numSamples);

    // A negative bypassFromBlock switches this rule off. With 2, blocks 0 and 1 are processed
    // normally and later ones bypassed.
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
        // The last block may be short: 1000 samples in blocks of 512 are rendered as 512 and 488.
        const auto n = static_cast<int>(std::min<juce::int64>(blockSize, numSamples - done));
        renderBlock(out, static_cast<int>(done), n);
        done += n;
    }
    return out;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> RenderSession::getPosition() const
{
    PositionInfo info;
    info.setBpm(tempo);
    info.setTimeSignature(TimeSignature{});
    info.setTimeInSamples(position);
    info.setTimeInSeconds(static_cast<double>(position) / sampleRate);
    // At 44100 Hz and a tempo of 120, sample 110250 is 2.5 s or 5 quarter notes; with four to the
    // bar, the last bar began at 4.
    const auto quarterNotes = static_cast<double>(position) / sampleRate * tempo / 60.0;
    info.setPpqPosition(quarterNotes);
    info.setPpqPositionOfLastBarStart(std::floor(quarterNotes / 4.0) * 4.0);
    info.setIsPlaying(true);
    info.setIsLooping(false);
    info.setIsRecording(false);
    return info;
}

// Replays the delivered events to find the notes still sounding, then drops those not yet
// delivered so that no new note starts in the tail. The note-offs share the current position, so
// they need no sorting and go out with the next block.
void RenderSession::releaseHeldNotes()
{
    std::map<std::pair<int, int>, int> held; // (channel, note) -> notes on since its last note-off
    for (std::size_t i = 0; i < nextPending; ++i)
    {
        const auto& message = pending[i].second;
        if (message.isNoteOn())
            ++held[{message.getChannel(), message.getNoteNumber()}];
        else if (message.isNoteOff())
            held[{message.getChannel(), message.getNoteNumber()}] = 0;
    }
    pending.resize(nextPending);
    for (const auto& [key, count] : held)
        if (count > 0)
            pending.emplace_back(position, juce::MidiMessage::noteOff(key.first, key.second));
}

RenderSession::WavRender RenderSession::renderToWav(juce::int64 numSamples, const juce::File& file,
                                                    WavWriter::Format format, juce::int64 maxTailSamples)
{
    if (numSamples < 0 || maxTailSamples < 0)
        throw HostError("the render length is negative");

    WavWriter writer(file, sampleRate, numChannels, format, numSamples);
    juce::AudioBuffer<float> block(numChannels, blockSize);
    WavRender result;
    const auto quietNeeded = static_cast<juce::int64>(std::ceil(silenceSeconds * sampleRate));
    // Carries over from the main part into the tail, so silence at the end of the main part
    // already counts. One sample at or above silenceLevel on any channel sets it back to 0.
    juce::int64 quietRun = 0;
    const auto renderPart = [&](juce::int64 length, bool stopWhenSilent)
    {
        for (juce::int64 done = 0; done < length;)
        {
            const auto n = static_cast<int>(std::min<juce::int64>(blockSize, length - done));
            block.clear();
            renderBlock(block, 0, n);
            for (int i = 0; i < n; ++i)
            {
                float level = 0.0f;
                for (int ch = 0; ch < numChannels; ++ch)
                    level = std::max(level, std::abs(block.getSample(ch, i)));
                result.peak = std::max(result.peak, level);
                quietRun = level < silenceLevel ? quietRun + 1 : 0;
            }
            writer.write(block, 0, n);
            done += n;
            result.samples += n;
            // Tested after the block is written, so the tail ends on a block boundary and the file
            // includes the quiet stretch.
            if (stopWhenSilent && quietRun >= quietNeeded)
                return true;
        }
        return false;
    };

    renderPart(numSamples, false);
    if (maxTailSamples > 0)
    {
        releaseHeldNotes();
        // True when the tail went quiet, false when it ran to its full length first.
        result.endsSilent = renderPart(maxTailSamples, true);
    }
    writer.finish();
    return result;
}

void RenderSession::writeWav(const juce::AudioBuffer<float>& buffer, double sampleRate,
                             const juce::File& file, WavWriter::Format format)
{
    WavWriter writer(file, sampleRate, buffer.getNumChannels(), format, buffer.getNumSamples());
    writer.write(buffer, 0, buffer.getNumSamples());
    writer.finish();
}
} // namespace zezi::host
