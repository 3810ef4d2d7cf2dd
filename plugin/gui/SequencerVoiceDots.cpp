/*
 * Takes a snapshot of the active voices in two passes, so the lock is not held during the isActive
 * calls.
 */
#include "gui/SequencerVoiceDots.h"

#include "synth/QMInstrument.h"

std::array<bool, 16> findSoundingVoices(QMInstrument* instrument)
{
    std::array<bool, 16> sounding{};
    if (instrument == nullptr)
        return sounding;
    std::array<juce::MPESynthesiserVoice*, 16> voices{};
    {
        const juce::ScopedLock lock(instrument->getVoiceLock());
        // With fewer than 16 voices the remaining pointers stay null and count as silent.
        const int n = juce::jmin((int)voices.size(), instrument->getNumVoices());
        for (int j = 0; j < n; ++j)
            voices[(size_t)j] = instrument->getVoice(j);
    }
    for (size_t j = 0; j < voices.size(); ++j)
        sounding[j] = voices[j] != nullptr && voices[j]->isActive();
    return sounding;
}
