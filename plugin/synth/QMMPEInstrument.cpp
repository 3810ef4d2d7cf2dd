/*
 * Passes note and bend events on to the JUCE MPE instrument and adds to them: in mono mode a
 * release starts a held note again, and a global bend is stored in the tuning manager.
 */
#include "synth/QMMPEInstrument.h"

#include "synth/QMInstrumentVoice.h"
#include "synth/QMTuningManager.h"

void QMMPEInstrument::noteOn(int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    juce::MPEInstrument::noteOn(midiChannel, midiNoteNumber, velocity);
}

void QMMPEInstrument::noteOff(int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    juce::MPEInstrument::noteOff(midiChannel, midiNoteNumber, velocity);
    if (!mono.load(std::memory_order_relaxed))
        return;

    // Searched after the base class has handled the release. If nothing is found, JUCE returns a
    // note with channel 0, which the range test below rejects.
    const auto held = getMostRecentNote(midiChannel);
    const auto pick = mpe.load(std::memory_order_relaxed) ? getMostRecentNoteOtherThan(held) : held;
    if (pick.midiChannel >= 1 && pick.midiChannel <= 16 && pick.initialNote < 128)
        noteOn(pick.midiChannel, pick.initialNote, pick.noteOnVelocity);
}

void QMMPEInstrument::pitchbend(int midiChannel, juce::MPEValue value)
{
    const bool mpeMode = tuningManager != nullptr ? tuningManager->mpeMode.load(std::memory_order_relaxed)
                                                  : mpe.load(std::memory_order_relaxed);
    // Stored before the base call, which notifies its listeners synchronously, so they already see
    // the new global bend.
    if (tuningManager != nullptr && (!mpeMode || midiChannel == QMInstrumentVoice::masterChannel))
        tuningManager->globalBend = QMInstrumentVoice::bendToSigned(value.as14BitInt());
    juce::MPEInstrument::pitchbend(midiChannel, value);
}

void QMMPEInstrument::setTrackingModes(TrackingMode mode)
{
    const juce::ScopedLock sl(lock);
    setPitchbendTrackingMode(mode);
    setPressureTrackingMode(mode);
    setTimbreTrackingMode(mode);
}
