/*
 * Renders the synth's voices between MIDI events, optionally at 2, 4 or 8 times the host rate, and
 * carries out All Sound Off as a short fade. A host block is cut into pieces, each piece into
 * sub-blocks at its events, and a sub-block goes to the voices one by one or through the shared
 * ladder lanes. All Sound Off gives voices a fade slot and may set silenceDue, a position on the
 * running host-sample clock; the render loop ends a piece there, resets the oversamplers and
 * records the position in outputSilences. prepareOversamplers must have sized the oversamplers and
 * the fade buffer before rendering.
 */
#include "synth/QMInstrument.h"

#include "dsp/filters/LadderVoiceLanes.h"
#include "processor/QMPluginProcessor.h"
#include "synth/QMTuningManager.h"

#include <cmath>

namespace
{
constexpr int defaultPreparedBlockSize = 512;
constexpr int largestFactor = 8;
} // namespace

QMInstrument::QMInstrument(QMPluginProcessor& p)
    : juce::MPESynthesiser(*mpeInstrument), monophonic(mpeInstrument->mono), processor(p),
      ladderLanes(std::make_unique<LadderVoiceLanes>())
{
    setCurrentPlaybackSampleRate(44100.0);

    tuningManager = p.tuningManager.get();
    mpeInstrument->tuningManager = tuningManager;
    if (tuningManager != nullptr)
        tuningManager->mpeMode = false;
    mpeInstrument->mpe = false;

    // The end of the range is exclusive, so 1 to 17 covers MIDI channels 1 to 16.
    enableLegacyMode(4, juce::Range<int>(1, 17));
    mpeInstrument->setTrackingModes(juce::MPEInstrument::allNotesOnChannel);

    setVoiceStealingEnabled(true);

    // The second constructor argument counts doublings, so slots 0, 1 and 2 run at 2, 4 and 8
    // times the host rate, the order oversamplerFor relies on.
    for (size_t i = 0; i < oversamplers.size(); ++i)
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<float>>(
            2, i + 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
    // Usable before the host prepares playback; prepareOversamplers sizes them for the host's blocks.
    prepareOversamplers(defaultPreparedBlockSize, 44100.0);
}

QMInstrument::~QMInstrument()
{
    for (auto it = oversamplers.rbegin(); it != oversamplers.rend(); ++it)
        it->reset();
}

void QMInstrument::prepareOversamplers(int maximumBlockSize, double hostRate)
{
    const int size = juce::jmax(1, maximumBlockSize);
    for (auto& o : oversamplers)
    {
        o->initProcessing(static_cast<size_t>(size));
        o->reset();
    }
    preparedBlockSize = size;
    const double rate = std::isfinite(hostRate) && hostRate > 0.0 ? hostRate : 44100.0;
    // At least one sample, because renderFading divides pi by the fade's length.
    silenceFadeSamples = juce::jlimit(1, 1 << 16, static_cast<int>(std::lround(silenceFadeSeconds * rate)));
    // A whole fade at the largest factor fits, so a fading voice renders in one piece.
    fadeScratch.setSize(2, silenceFadeSamples * largestFactor);
}

juce::dsp::Oversampling<float>* QMInstrument::oversamplerFor(int factor) const
{
    // A factor without an oversampler gives null, which the callers take as rendering straight at
    // the host rate with no latency.
    switch (factor)
    {
    case 2:
        return oversamplers[0].get();
    case 4:
        return oversamplers[1].get();
    case 8:
        return oversamplers[2].get();
    default:
        return nullptr;
    }
}

float QMInstrument::getOversamplerLatency(int factor) const
{
    const auto* o = oversamplerFor(factor);
    return o != nullptr ? o->getLatencyInSamples() : 0.0f;
}

int QMInstrument::getOversamplingLatency() const
{
    // The filters' latency can be fractional; the cast drops the fraction, so 3.7 samples are
    // reported as 3.
    return static_cast<int>(getOversamplerLatency(processor.getOversamplingFactor()));
}

void QMInstrument::setPlaybackRate(double rate)
{
    playbackRate = rate;
    setCurrentPlaybackSampleRate(rate);
}

void QMInstrument::setMidiMode(bool mpe, int channel)
{
    if (tuningManager != nullptr)
        tuningManager->mpeMode = mpe;
    mpeInstrument->mpe = mpe;

    if (mpe)
    {
        juce::MPEZoneLayout layout;
        layout.setLowerZone(15, 48, 2);
        // Installing a zone layout takes the framework out of legacy mode, which is why the path
        // below has to ask whether it is still on.
        setZoneLayout(layout);
        mpeInstrument->setTrackingModes(juce::MPEInstrument::lastNotePlayedOnChannel);
        return;
    }

    // Channel 3 gives the range 3 to 4, that channel alone; a number outside 1..16 listens to all
    // sixteen.
    const bool oneChannel = channel >= 1 && channel <= 16;
    const auto range = oneChannel ? juce::Range<int>(channel, channel + 1) : juce::Range<int>(1, 17);
    if (isLegacyModeEnabled())
    {
        // The framework ignores enableLegacyMode while legacy mode is on: a new channel is set directly.
        setLegacyModeChannelRange(range);
        setLegacyModePitchbendRange(4);
    }
    else
        enableLegacyMode(4, range);
    mpeInstrument->setTrackingModes(juce::MPEInstrument::allNotesOnChannel);
}

void QMInstrument::setLegato(bool legato)
{
    // Only a real change of mode cuts the sounding voices. The loop below runs on every call, so
    // voices added since the last one also get their index and the mode.
    if (legato != legatoMode.load())
    {
        legatoMode = legato;
        turnOffAllVoices(false);
    }
    for (int i = 0; i < getNumVoices(); ++i)
    {
        const juce::ScopedLock sl(voicesLock);
        if (auto* v = dynamic_cast<QMInstrumentVoice*>(voices[i]))
        {
            v->setVoiceIndex(i);
            v->legato = legatoMode.load();
        }
    }
    monophonic = getNumVoices() == 1;
}

void QMInstrument::noteAdded(juce::MPENote newNote)
{
    const juce::ScopedLock sl(voicesLock);
    // Null when every voice is busy and stealing is off: the note is then dropped without touching
    // the counters below.
    auto* voice = findFreeVoice(newNote, isVoiceStealingEnabled());
    if (voice == nullptr)
        return;
    noteOnCounter.fetch_add(1, std::memory_order_relaxed);
    // A voice taken while it faded out plays the new note whole.
    if (auto* fade = fadeOf(voice))
        *fade = {};
    startVoice(voice, newNote);
    lastNoteOnTime.store(juce::Time::currentTimeMillis(), std::memory_order_relaxed);
    // The pitch ratio to note 69 in equal temperament: note 81 stores 2, note 57 stores 0.5.
    lastNoteRatio.store(std::pow(2.0f, static_cast<float>(newNote.initialNote - 69) / 12.0f),
                        std::memory_order_relaxed);
}

void QMInstrument::handleController(int midiChannel, int controllerNumber, int controllerValue)
{
    // One wheel value serves all channels. It is only stored here; the voices receive it at the
    // start of the next rendered block.
    if (controllerNumber == 1)
        modWheel.store(static_cast<float>(controllerValue) / 127.0f, std::memory_order_relaxed);
    else if (controllerNumber == allSoundOffController)
        soundOff(midiChannel);
}

void QMInstrument::soundOff(int midiChannel)
{
    // The note tracker lets the notes go as it does for All Notes Off (their voices start their release),
    // so that no held or sustained note is left to re-trigger later.
    mpeInstrument->processNextMidiEvent(juce::MidiMessage::allNotesOff(midiChannel));
    // The lock comes after the release above, so voices that have entered their release are still
    // active here and are the ones to be faded.
    const juce::ScopedLock sl(voicesLock);
    bool anyLeft = false;
    for (auto* voice : voices)
    {
        if (voice->isActive() && reaches(midiChannel, voice->getCurrentlyPlayingNote().midiChannel))
            fadeOut(*voice);
        // Evaluated after fadeOut, so a voice that has just received a slot, or was stopped for
        // want of one, does not count as left.
        anyLeft = anyLeft || (voice->isActive() && fadeOf(voice) == nullptr);
    }
    // The effects serve every channel: they are silenced only when nothing else sounds through them, and
    // a host's panic (the message on every channel) gets there at its last channel at the latest.
    if (anyLeft || !hears(midiChannel) || silenceDue >= 0 || numOutputSilences > maxOutputSilences - 2)
        return;
    // An absolute host-sample position: with 10000 samples rendered, an event at 100 and a fade of
    // 240, silence falls due at 10340, possibly in a later block.
    silenceDue = renderedSamples + eventPosition + silenceFadeSamples;
    outputSilences[static_cast<size_t>(numOutputSilences++)] = {eventPosition, OutputSilence::fadeFrom};
}

bool QMInstrument::hears(int messageChannel) const
{
    if (mpeInstrument->isLegacyModeEnabled())
        return mpeInstrument->getLegacyModeChannelRange().contains(messageChannel);
    // Under MPE a zone's channel-wide messages arrive on its master channel, so one on a member
    // channel is not acted on.
    return mpeInstrument->isMasterChannel(messageChannel);
}

bool QMInstrument::reaches(int messageChannel, int noteChannel) const
{
    if (!hears(messageChannel))
        return false;
    if (mpeInstrument->isLegacyModeEnabled())
        return noteChannel == messageChannel;
    const auto layout = mpeInstrument->getZoneLayout();
    // hears() has let only a master channel through, so anything but 1 means the upper zone, whose
    // master is channel 16.
    return (messageChannel == 1 ? layout.getLowerZone() : layout.getUpperZone()).isUsing(noteChannel);
}

// Passing null finds a free slot, since an empty one holds a null voice; fadeOut depends on this.
QMInstrument::VoiceFade* QMInstrument::fadeOf(const juce::MPESynthesiserVoice* voice) noexcept
{
    for (auto& f : fades)
        if (f.voice == voice)
            return &f;
    return nullptr;
}

void QMInstrument::fadeOut(juce::MPESynthesiserVoice& voice)
{
    // A repeated All Sound Off lets a running fade go on, instead of jumping back to full gain.
    if (fadeOf(&voice) != nullptr)
        return;
    // The length counts rendered frames: 240 host samples at a factor of 4 make 960. With no slot
    // free, the voice is stopped at once without a tail.
    if (auto* slot = fadeOf(nullptr))
        *slot = {&voice, 0, silenceFadeSamples * renderFactor};
    else
        stopVoice(&voice, voice.getCurrentlyPlayingNote(), false);
}

bool QMInstrument::pruneFades() noexcept
{
    bool any = false;
    for (auto& f : fades)
    {
        if (f.voice == nullptr)
            continue;
        // The membership test must come first: the voice may have been deleted since its fade
        // began, and the pointer may be followed only once it is known to be in the list.
        if (!voices.contains(const_cast<juce::MPESynthesiserVoice*>(f.voice)) || !f.voice->isActive())
            f = {};
        else
            any = true;
    }
    return any;
}

// Renders the voice alone into the scratch buffer so that the gain touches nothing else, then adds
// it to the output. fade.done carries the progress across sub-blocks.
void QMInstrument::renderFading(juce::MPESynthesiserVoice& voice, VoiceFade& fade,
                                juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    // Frames past the fade's end are not rendered, so the voice adds nothing to the rest of the
    // sub-block.
    const int frames = juce::jmin(numSamples, fade.length - fade.done);
    // With a length of 4 the gains are about 0.85, 0.5, 0.15 and 0.
    const float step = juce::MathConstants<float>::pi / static_cast<float>(fade.length);
    for (int offset = 0; offset < frames;)
    {
        const int piece = juce::jmin(frames - offset, fadeScratch.getNumSamples());
        // Voices add to the buffer they are given, so what the previous piece left would otherwise
        // sound again.
        fadeScratch.clear(0, piece);
        voice.renderNextBlock(fadeScratch, 0, piece);
        auto* left = output.getWritePointer(0, startSample + offset);
        auto* right = output.getWritePointer(1, startSample + offset);
        const auto* fromLeft = fadeScratch.getReadPointer(0);
        const auto* fromRight = fadeScratch.getReadPointer(1);
        for (int i = 0; i < piece; ++i)
        {
            // A raised cosine from 1 to 0, reached at the fade's last frame.
            const float gain = 0.5f + 0.5f * std::cos(step * static_cast<float>(++fade.done));
            left[i] += gain * fromLeft[i];
            right[i] += gain * fromRight[i];
        }
        offset += piece;
    }
    if (fade.done >= fade.length)
    {
        // The gain has reached 0, so the voice can stop without a tail or a click, and its slot
        // becomes free.
        stopVoice(&voice, voice.getCurrentlyPlayingNote(), false);
        fade = {};
    }
}

void QMInstrument::silenceOutputAt(int position)
{
    // The voices' fades end by now; one that began at another factor is cut where the output is silent.
    const juce::ScopedLock sl(voicesLock);
    for (auto& f : fades)
        if (f.voice != nullptr)
        {
            auto* voice = const_cast<juce::MPESynthesiserVoice*>(f.voice);
            if (voices.contains(voice) && voice->isActive())
                stopVoice(voice, voice->getCurrentlyPlayingNote(), false);
            f = {};
        }
    // The half-band filters still hold the sound from before this point and would ring on into the
    // silence.
    for (auto& o : oversamplers)
        o->reset();
    silenceDue = -1;
    // A fade starts only with room for its end in the block's list.
    if (numOutputSilences < maxOutputSilences)
        outputSilences[static_cast<size_t>(numOutputSilences++)] = {position, OutputSilence::silent};
}

int QMInstrument::samplesBeforeSilence(int start, int length) const noexcept
{
    // A negative silenceDue means none is pending.
    if (silenceDue < 0)
        return length;
    const auto before = silenceDue - (renderedSamples + start);
    // With silence due at 10340, 10000 samples rendered and a piece of 256 starting at 256, 84
    // samples remain before it. Silence exactly at the piece's end needs no cut, as the next piece
    // begins there.
    return before > 0 && before < length ? static_cast<int>(before) : length;
}

QMInstrumentVoice* QMInstrument::getMostRecentVoice() const
{
    const juce::ScopedLock sl(voicesLock);
    juce::MPESynthesiserVoice* best = nullptr;
    // The first note of a session carries the stamp of voices never used: ties go to a sounding voice.
    for (auto* v : voices)
        if (best == nullptr || v->noteOnTime > best->noteOnTime ||
            (v->noteOnTime == best->noteOnTime && (v->isActive() || !best->isActive())))
            best = v;
    // Null when there are no voices or the one found is of another type, so callers must check.
    return dynamic_cast<QMInstrumentVoice*>(best);
}

int QMInstrument::getNumActiveVoices() const
{
    int active = 0;
    const juce::ScopedLock sl(voicesLock);
    // Looks at the first 16 voices at most; any beyond them are not counted.
    for (int i = 0; i < 16 && i < voices.size(); ++i)
        if (voices.getUnchecked(i)->isActive())
            ++active;
    return active;
}

void QMInstrument::resetAllVoices()
{
    for (int i = 0; i < getNumVoices(); ++i)
    {
        const juce::ScopedLock sl(voicesLock);
        if (auto* v = dynamic_cast<QMInstrumentVoice*>(voices[i]))
            v->resetVoice();
    }
}

void QMInstrument::clearAllVoices()
{
    turnOffAllVoices(false);
    for (auto& o : oversamplers)
        o->reset();
    // A slot left filled would go on fading a voice that has since been cleared.
    fades.fill({});
    silenceDue = -1;
    numOutputSilences = 0;
    const juce::ScopedLock sl(voicesLock);
    for (auto* v : voices)
        if (auto* voice = dynamic_cast<QMInstrumentVoice*>(v))
            voice->clearVoice();
}

void QMInstrument::renderNextBlockOversampled(juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi,
                                              int numSamples)
{
    if (buffer.getNumChannels() < 2 || numSamples <= 0)
        return;
    numSamples = juce::jmin(numSamples, buffer.getNumSamples());

    {
        const juce::ScopedLock sl(voicesLock);
        // Read once, so that all voices use the same wheel position throughout the block.
        const float wheel = modWheel.load(std::memory_order_relaxed);
        for (auto* v : voices)
            if (auto* voice = dynamic_cast<QMInstrumentVoice*>(v))
                voice->voiceRecord.modWheel = wheel;
    }

    // The recorded positions count from the start of the current block, so the list starts empty.
    // silenceDue is kept, because a fade may end several blocks later.
    numOutputSilences = 0;
    const int factor = processor.getOversamplingFactor();
    auto* oversampler = oversamplerFor(factor);
    // fadeOut reads this while events are handled, so it must be set before the first piece is
    // rendered.
    renderFactor = oversampler != nullptr ? factor : 1;
    // A host block longer than the oversamplers were prepared for is rendered in pieces; a piece also ends
    // where the output's silence falls due, so that the oversampler forgets there.
    const int piece = oversampler != nullptr ? preparedBlockSize : numSamples;
    for (int start = 0; start < numSamples;)
    {
        // Checked before the piece is measured: once the silence is done silenceDue is negative
        // and no longer shortens anything.
        if (silenceDue >= 0 && silenceDue <= renderedSamples + start)
            silenceOutputAt(start);
        const int length = juce::jmin(piece, numSamples - start);
        const bool first = start == 0;
        const bool last = start + length >= numSamples;
        if (oversampler == nullptr)
        {
            // Refers to the host buffer's own memory, so the voices write straight into it.
            juce::AudioBuffer<float> hostPiece(buffer.getArrayOfWritePointers(), 2, start, length);
            start += renderScaled(hostPiece, midi, start, length, 1, first, last);
            continue;
        }
        juce::dsp::AudioBlock<float> hostBlock(buffer.getArrayOfWritePointers(), 2, (size_t)start,
                                               (size_t)length);
        auto up = oversampler->processSamplesUp(hostBlock);
        float* channels[2] = {up.getChannelPointer(0), up.getChannelPointer(1)};
        juce::AudioBuffer<float> oversampled(channels, 2, length * factor);
        const int rendered = renderScaled(oversampled, midi, start, length, factor, first, last);
        // A piece cut short by a silence is brought down only as far as it was rendered; the next
        // pass starts from there.
        auto renderedBlock = hostBlock.getSubBlock(0, (size_t)rendered);
        oversampler->processSamplesDown(renderedBlock);
        up.clear();
        start += rendered;
    }
    // Moves the clock on only after the whole block, because positions inside it are reckoned as
    // renderedSamples plus an offset.
    renderedSamples += numSamples;
}

// Renders one piece between its events and returns the host samples done, which may be fewer than
// length. Positions in target are host positions times factor.
int QMInstrument::renderScaled(juce::AudioBuffer<float>& target, const juce::MidiBuffer& midi, int start,
                               int length, int factor, bool firstChunk, bool lastChunk)
{
    int stop = samplesBeforeSilence(start, length);
    int previous = 0;
    // Earlier events belong to the first piece and later ones to the last, so none is lost; a piece that
    // ends at a silence leaves the rest to the next.
    auto it = firstChunk ? midi.cbegin() : midi.findNextSamplePosition(start);
    for (; it != midi.cend(); ++it)
    {
        const auto event = *it;
        // An event at or past the end waits for the next piece, except in an uncut last piece,
        // where it is clamped to the final frame.
        if (event.samplePosition >= start + stop && (stop < length || !lastChunk))
            break;
        const auto scaled = (static_cast<std::int64_t>(event.samplePosition) - start) * factor;
        // With start 512, factor 4 and an event at 600, the frame is 352, and dividing back gives
        // 600 for eventPosition.
        const int position = static_cast<int>(juce::jlimit<std::int64_t>(0, stop * factor - 1, scaled));
        eventPosition = start + position / factor;
        // Sub-blocks are at least minimumSubBlock samples long, except the first one.
        const int smallest = previous == 0 ? 1 : minimumSubBlock;
        // An event too close to the last boundary is handled without rendering first, so it takes
        // effect at that boundary, slightly early.
        if (position >= previous + smallest)
        {
            renderNextSubBlock(target, previous, position - previous);
            previous = position;
        }
        handleMidiEvent(event.getMessage());
        // The event may have been an All Sound Off that scheduled a silence inside this piece.
        // That lies at least one sample after the event, so the new end cannot fall behind what is
        // already rendered.
        stop = samplesBeforeSilence(start, length);
    }
    const int end = stop * factor;
    if (previous < end)
        renderNextSubBlock(target, previous, end - previous);
    return stop;
}

void QMInstrument::renderNextSubBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const juce::ScopedLock sl(voicesLock);
    // While any voice fades, the whole sub-block takes this path, since a fading voice needs a
    // buffer of its own.
    if (pruneFades())
    {
        // Voice after voice, as the reference render sums them, the fading ones under their gains.
        for (auto* voice : voices)
        {
            if (!voice->isActive())
                continue;
            if (auto* fade = fadeOf(voice))
                renderFading(*voice, *fade, output, startSample, numSamples);
            else
                voice->renderNextBlock(output, startSample, numSamples);
        }
        return;
    }
    bool inPhases = phased && numSamples <= LadderVoiceLanes::maxFrames && output.getNumChannels() >= 2 &&
                    LadderVoiceLanes::available();
    // One voice that cannot render in phases, even an idle one, sends the whole sub-block down the
    // plain path. The static casts below rely on this check.
    for (auto* v : voices)
        if (auto* voice = dynamic_cast<QMInstrumentVoice*>(v); voice == nullptr || !voice->rendersPhased())
            inPhases = false;
    if (!inPhases)
    {
        for (auto* voice : voices)
            if (voice->isActive())
                voice->renderNextBlock(output, startSample, numSamples);
        return;
    }
    std::uint32_t lanes = 0;
    int lane = 0;
    // A lane is used up only when beginPhased accepts it, so the lanes stay contiguous: if the
    // second of three voices declines, the others hold 0 and 1 and the mask is 3. Once they run
    // out, voices are offered -1.
    for (auto* v : voices)
        if (static_cast<QMInstrumentVoice*>(v)->beginPhased(numSamples, *ladderLanes,
                                                            lane < LadderVoiceLanes::maxLanes ? lane : -1))
            lanes |= 1u << lane++;
    // Must run between the two loops: it works on what beginPhased prepared, and endPhased is
    // handed the lanes afterwards to finish each voice into the output.
    ladderLanes->run(lanes);
    for (auto* v : voices)
        static_cast<QMInstrumentVoice*>(v)->endPhased(output, startSample, numSamples, *ladderLanes);
}
