/*
 * Turns the MPE note callbacks of one voice into targets for its envelope, glide and smoothed
 * controls, which the frame renderer then plays out. A note start first refreshes the parameters,
 * then rejects unplayable or filtered notes, then takes a legato or a retriggering path. Both
 * paths meet again to apply the bend and to start the voice's modulation. The `idle` flag and the
 * envelope's `done` state carry over from one note to the next and decide whether a start jumps to
 * its values or moves on from the present ones.
 */
#include "synth/QMInstrumentVoice.h"

#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"
#include "synth/QMTuningManager.h"

#include <cmath>

QMInstrumentVoice::QMInstrumentVoice(QMPluginProcessor& p, int index)
    : processor(p), processorParameters(p.parameters), tuningManager(p.tuningManager.get()),
      modulationManager(p.modulationManager.get()), voiceIndex(index), transposeSource(p.transposeParameter)
{
    voiceRecord.mostRecentVoice = this;
    glide.jumpTo(440.0f);
    if (p.oversampledDomain != nullptr)
        QMInstrumentVoice::setDomain(*p.oversampledDomain);
}

QMInstrumentVoice::~QMInstrumentVoice()
{
    voiceRecord.mostRecentVoice = nullptr;
}

// A cleared note has channel 0 and so fails here, which is how a killed or cleared voice stops
// counting as active.
bool QMInstrumentVoice::isPlayable(const juce::MPENote& note) noexcept
{
    return note.midiChannel >= 1 && note.midiChannel <= 16 && note.initialNote < 128;
}

// A releasing voice keeps its note and stays active until the envelope is done.
bool QMInstrumentVoice::isActive() const
{
    return isPlayable(currentlyPlayingNote) && !envelope.done;
}

// Maps a 14-bit bend to -1..1 with a divisor for each side, because the centre 8192 is not the
// midpoint of 0..16383: 0 gives -1, 8192 gives 0 and 16383 gives 8191 / 8191 = 1.
float QMInstrumentVoice::bendToSigned(int value) noexcept
{
    return value < 8192 ? static_cast<float>(value) / 8192.0f - 1.0f
                        : static_cast<float>(value - 8192) / 8191.0f;
}

float QMInstrumentVoice::getNoteFrequency(int note, int channel)
{
    if (tuningManager == nullptr)
        return QMTuningManager::equalTemperedFrequency(note & 127);
    return tuningManager->getNoteFrequency(note, channel);
}

void QMInstrumentVoice::noteStarted()
{
    finished = false;
    updateParameters();

    const auto note = currentlyPlayingNote;
    const int channel = note.midiChannel;
    const int initialNote = note.initialNote;
    // The filter query takes a channel counted from 0, while the note's channel counts from 1.
    const bool filtered =
        tuningManager != nullptr && tuningManager->mtsEnabled.load(std::memory_order_relaxed) &&
        tuningManager->hasMtsClient() && tuningManager->shouldFilterNote(initialNote, channel - 1);
    if (!isPlayable(note) || filtered)
    {
        // A voice taken over while it still sounds releases at its own pitch rather than jumping to
        // note 69; an idle voice is not triggered and stays silent.
        if (!envelope.done)
        {
            envelope.release();
            // Makes the next legato note start afresh instead of gliding from this released one.
            idle = true;
            return;
        }
        baseFrequency = currentFrequency = getNoteFrequency(69, -1);
        currentNote = 69;
        return;
    }

    // These only set targets; the branches below that begin a new sound also call reset() on both,
    // while a voice taken over in mid-sound does not.
    pressure.setTarget(static_cast<float>(note.pressure.as14BitInt()) / 16383.0f);
    timbre.setTarget(static_cast<float>(note.timbre.as14BitInt()) / 16383.0f);

    bool freshStart = modulationManager != nullptr && modulationManager->perNoteRetrigger.load();
    // The voice's modulation starts over (its clock and phases restart), and a silent voice resets.
    bool restarted = false;
    bool silentStart = false;

    if (legato)
    {
        glide.setNote(initialNote);
        // An idle voice has no pitch to glide from, so glide jumps to the new note and the
        // envelope is triggered. A voice still in use keeps its envelope running and only moves
        // the glide target and velocity gain.
        if (idle)
        {
            restarted = true;
            if (modulationManager != nullptr)
                modulationManager->resetVoice(voiceIndex);
            const float f = getNoteFrequency(initialNote, channel);
            currentNote = initialNote;
            baseFrequency = currentFrequency = f;
            pressure.reset();
            timbre.reset();
            updateVelocityGain(true);
            envelope.cancelRelease();
            envelope.trigger(false);
            glide.jumpTo(baseFrequency);
            freshStart = true;
            idle = false;
        }
        else
        {
            envelope.cancelRelease();
            glide.setTarget(getNoteFrequency(initialNote, channel));
            updateVelocityGain(false);
        }
    }
    else
    {
        freshStart = true;
        restarted = true;
        if (modulationManager != nullptr)
            modulationManager->resetVoice(voiceIndex);
        const float f = getNoteFrequency(initialNote, channel);
        baseFrequency = currentFrequency = f;
        currentNote = initialNote;
        // A release asked for earlier in this sample (the note this voice is taken from) must not end
        // the new note.
        envelope.cancelRelease();
        if (envelope.done)
        {
            envelope.trigger(true);
            pressure.reset();
            timbre.reset();
            glide.reset();
            velocityGain.reset();
            updateVelocityGain(true);
            silentStart = true;
        }
        else
        {
            // Taken over while still sounding: the attack starts from the present level.
            envelope.trigger(false);
            updateVelocityGain(false);
        }
    }

    // The branches above that set the pitch leave `currentFrequency` unbent, so a bend already
    // held when the note starts is applied here.
    notePitchbendChanged();

    if (modulationManager != nullptr)
    {
        // `freshStart` can be true without `restarted`: with per-note retrigger on, a legato note
        // over a sounding one gets the note-on but does not restart the voice's modulation.
        modulationManager->setDisplayVoice(voiceIndex);
        if (freshStart)
            modulationManager->noteOnForVoice(voiceIndex);
        if (restarted)
            modulationManager->startVoice(voiceRecord, voiceIndex);
    }
    // The parameters as the note's own modulation gives them: the read at the top saw the last note's.
    if (restarted)
        readStartedNote(silentStart);
}

void QMInstrumentVoice::noteStopped(bool allowTailOff)
{
    if (!allowTailOff)
    {
        killVoice();
        return;
    }
    envelope.release();
    if (modulationManager != nullptr)
        modulationManager->noteOffForVoice(voiceIndex);
}

// Clearing the note makes isActive() false at once, whatever state the envelope is in.
void QMInstrumentVoice::killVoice()
{
    clearCurrentNote();
    envelope.cancelRelease();
    envelope.trigger(true);
    idle = true;
}

// Unlike killVoice(), this also returns pitch, bend, pressure and timbre to fixed values. The
// velocity gain comes last because it reads the cleared note, whose velocity is 0, and the
// envelope and sustain level set above.
void QMInstrumentVoice::clearVoice()
{
    clearCurrentNote();
    envelope.clear();
    envelope.setSustainLevel(sustainLevel.target);
    envelope.reset();
    idle = true;
    finished = false;
    baseFrequency = currentFrequency = 440.0f;
    currentNote = 0;
    bendValue = 0.0f;
    glide.jumpTo(440.0f);
    pressure.jumpTo(0.0f);
    timbre.jumpTo(0.0f);
    sustainLevel.reset();
    updateVelocityGain(true);
}

void QMInstrumentVoice::notePressureChanged()
{
    pressure.setTarget(static_cast<float>(currentlyPlayingNote.pressure.as14BitInt()) / 16383.0f);
}

void QMInstrumentVoice::noteTimbreChanged()
{
    timbre.setTarget(static_cast<float>(currentlyPlayingNote.timbre.as14BitInt()) / 16383.0f);
}

// Recomputes the sounding frequency from `baseFrequency`, so repeated bends do not accumulate. In
// MPE mode the note's own bend spans 48 semitones and the global bend adds to it: a note bend of
// 0.5 with a global bend of -0.5 and a down range of 2 gives 24 - 1 = 23 semitones. Otherwise only
// the global bend counts.
void QMInstrumentVoice::notePitchbendChanged()
{
    float g = 0.0f;
    int up = 2, down = 2;
    float octave = 2.0f;
    bool mpe = false;
    if (tuningManager != nullptr)
    {
        g = tuningManager->globalBend.load(std::memory_order_relaxed);
        up = tuningManager->bendRangeUp.load(std::memory_order_relaxed);
        down = tuningManager->bendRangeDown.load(std::memory_order_relaxed);
        octave = tuningManager->octaveRatio.load(std::memory_order_relaxed);
        mpe = tuningManager->mpeMode.load(std::memory_order_relaxed);
    }
    // At a bend of 0 the down range is picked, which has no effect as the product is 0.
    const float range = static_cast<float>(g > 0.0f ? up : down);

    float semitones;
    if (mpe)
    {
        // A note on the master channel starts with that channel's bend as its own, but the master bend
        // is the global bend already: counted once, through g.
        const float p = currentlyPlayingNote.midiChannel == masterChannel
                            ? 0.0f
                            : bendToSigned(currentlyPlayingNote.pitchbend.as14BitInt());
        bendValue = p;
        semitones = p * 48.0f + range * g;
    }
    else
    {
        bendValue = g;
        semitones = range * g;
    }
    // Twelve semitones multiply the frequency by `octave`, so bends follow a stretched octave too;
    // with no bend the base frequency passes through exactly.
    currentFrequency =
        semitones == 0.0f ? baseFrequency : baseFrequency * std::pow(octave, semitones / 12.0f);
}

// Blends between full gain and the note's velocity by `depth`: velocity 0.5 at depth 0.25 gives
// 0.125 + 0.75 = 0.875, and depth 0 ignores velocity. Starts from silence jump to the result,
// while a voice already sounding moves towards it to avoid a step in level.
void QMInstrumentVoice::updateVelocityGain(bool jump)
{
    const float depth = modulationManager != nullptr
                            ? modulationManager->getMasterEnvelopeValue(envelope, sustainLevel)
                            : 1.0f;
    const float velocity = static_cast<float>(currentlyPlayingNote.noteOnVelocity.as14BitInt()) / 16383.0f;
    const float target = velocity * depth + (1.0f - depth);
    if (jump)
    {
        velocityGain.jumpTo(target);
        sustainLevel.reset();
    }
    else
        velocityGain.setTarget(target);
}

void QMInstrumentVoice::renderNextBlock(juce::AudioBuffer<float>& output, int startSample, int numSamples)
{
    addFrames(output, startSample, numSamples, [this] { return renderNextFrame(); });
}

// The constructor calls this with the class name spelled out, since virtual dispatch would not
// reach a derived class from there.
void QMInstrumentVoice::setDomain(gam::Domain& domain)
{
    pressure.setDomain(domain);
    timbre.setDomain(domain);
    glide.setDomain(domain);
    velocityGain.setDomain(domain);
    envelope.setDomain(domain);
}
