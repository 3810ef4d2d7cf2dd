#include "synth/QMInstrument.h"

#include "dsp/filters/LadderVoiceLanes.h"
#include "processor/QMPluginProcessor.h"
#include "synth/QMTuningManager.h"

#include <cmath>

namespace
{
constexpr int defaultPreparedBlockSize = 512;
}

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

    enableLegacyMode(4, juce::Range<int>(1, 17));
    mpeInstrument->setTrackingModes(juce::MPEInstrument::allNotesOnChannel);

    setVoiceStealingEnabled(true);

    for (size_t i = 0; i < oversamplers.size(); ++i)
        oversamplers[i] = std::make_unique<juce::dsp::Oversampling<float>>(
            2, i + 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false, false);
    // Usable before the host prepares playback; prepareOversamplers sizes them for the host's blocks.
    prepareOversamplers(defaultPreparedBlockSize);
}

QMInstrument::~QMInstrument()
{
    for (auto it = oversamplers.rbegin(); it != oversamplers.rend(); ++it)
        it->reset();
}

void QMInstrument::prepareOversamplers(int maximumBlockSize)
{
    const int size = juce::jmax(1, maximumBlockSize);
    for (auto& o : oversamplers)
    {
        o->initProcessing(static_cast<size_t>(size));
        o->reset();
    }
    preparedBlockSize = size;
}

juce::dsp::Oversampling<float>* QMInstrument::oversamplerFor(int factor) const
{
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
        setZoneLayout(layout);
        mpeInstrument->setTrackingModes(juce::MPEInstrument::lastNotePlayedOnChannel);
        return;
    }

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
    auto* voice = findFreeVoice(newNote, isVoiceStealingEnabled());
    if (voice == nullptr)
        return;
    noteOnCounter.fetch_add(1, std::memory_order_relaxed);
    startVoice(voice, newNote);
    lastNoteOnTime.store(juce::Time::currentTimeMillis(), std::memory_order_relaxed);
    lastNoteRatio.store(std::pow(2.0f, static_cast<float>(newNote.initialNote - 69) / 12.0f),
                        std::memory_order_relaxed);
}

void QMInstrument::handleController(int midiChannel, int controllerNumber, int controllerValue)
{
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
    const juce::ScopedLock sl(voicesLock);
    bool anySounding = false;
    for (auto* voice : voices)
    {
        if (voice->isActive() && reaches(midiChannel, voice->getCurrentlyPlayingNote().midiChannel))
            stopVoice(voice, voice->getCurrentlyPlayingNote(), false);
        anySounding = anySounding || voice->isActive();
    }
    // With nothing left sounding, what follows the voices is silenced from here as well.
    if (!anySounding)
        silencedFrom = eventPosition;
}

bool QMInstrument::reaches(int messageChannel, int noteChannel) const
{
    if (mpeInstrument->isLegacyModeEnabled())
        return mpeInstrument->getLegacyModeChannelRange().contains(messageChannel) &&
               noteChannel == messageChannel;
    if (!mpeInstrument->isMasterChannel(messageChannel))
        return false;
    const auto layout = mpeInstrument->getZoneLayout();
    return (messageChannel == 1 ? layout.getLowerZone() : layout.getUpperZone()).isUsing(noteChannel);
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
    return dynamic_cast<QMInstrumentVoice*>(best);
}

int QMInstrument::getNumActiveVoices() const
{
    int active = 0;
    const juce::ScopedLock sl(voicesLock);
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
        const float wheel = modWheel.load(std::memory_order_relaxed);
        for (auto* v : voices)
            if (auto* voice = dynamic_cast<QMInstrumentVoice*>(v))
                voice->voiceRecord.modWheel = wheel;
    }

    const int factor = processor.getOversamplingFactor();
    auto* oversampler = oversamplerFor(factor);
    if (oversampler == nullptr)
    {
        renderScaled(buffer, midi, 0, numSamples, 1, true, true);
        return;
    }

    // A host block longer than the oversamplers were prepared for is rendered in pieces.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int length = juce::jmin(preparedBlockSize, numSamples - start);
        juce::dsp::AudioBlock<float> hostBlock(buffer.getArrayOfWritePointers(), 2, (size_t)start,
                                               (size_t)length);
        auto up = oversampler->processSamplesUp(hostBlock);
        float* channels[2] = {up.getChannelPointer(0), up.getChannelPointer(1)};
        juce::AudioBuffer<float> oversampled(channels, 2, length * factor);
        renderScaled(oversampled, midi, start, length, factor, start == 0, start + length >= numSamples);
        oversampler->processSamplesDown(hostBlock);
        up.clear();
    }
}

void QMInstrument::renderScaled(juce::AudioBuffer<float>& target, const juce::MidiBuffer& midi, int start,
                                int length, int factor, bool firstChunk, bool lastChunk)
{
    const int end = length * factor;
    int previous = 0;
    // Earlier events belong to the first piece and later ones to the last, so none is lost.
    auto it = firstChunk ? midi.cbegin() : midi.findNextSamplePosition(start);
    for (; it != midi.cend(); ++it)
    {
        const auto event = *it;
        if (!lastChunk && event.samplePosition >= start + length)
            break;
        const auto scaled = (static_cast<std::int64_t>(event.samplePosition) - start) * factor;
        const int position = static_cast<int>(juce::jlimit<std::int64_t>(0, end - 1, scaled));
        eventPosition = start + position / factor;
        // Sub-blocks are at least minimumSubBlock samples long, except the first one.
        const int smallest = previous == 0 ? 1 : minimumSubBlock;
        if (position >= previous + smallest)
        {
            renderNextSubBlock(target, previous, position - previous);
            previous = position;
        }
        handleMidiEvent(event.getMessage());
    }
    if (previous < end)
        renderNextSubBlock(target, previous, end - previous);
}

void QMInstrument::renderNextSubBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    const juce::ScopedLock sl(voicesLock);
    bool inPhases = phased && numSamples <= LadderVoiceLanes::maxFrames && output.getNumChannels() >= 2 &&
                    LadderVoiceLanes::available();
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
    for (auto* v : voices)
        if (static_cast<QMInstrumentVoice*>(v)->beginPhased(numSamples, *ladderLanes,
                                                            lane < LadderVoiceLanes::maxLanes ? lane : -1))
            lanes |= 1u << lane++;
    ladderLanes->run(lanes);
    for (auto* v : voices)
        static_cast<QMInstrumentVoice*>(v)->endPhased(output, startSample, numSamples, *ladderLanes);
}
