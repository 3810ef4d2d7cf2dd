#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

class QMTuningManager;

// The note tracker the instrument listens to: the framework's MPE instrument plus the one-voice
// re-trigger and the global pitch bend.
class QMMPEInstrument : public juce::MPEInstrument
{
public:
    QMMPEInstrument() = default;
    ~QMMPEInstrument() override = default;

    void noteOn(int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    // With a single voice, releasing a note re-starts the most recent note still held.
    void noteOff(int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    // Stores the global bend (any channel in legacy mode, the master channel in MPE mode), then tracks it.
    void pitchbend(int midiChannel, juce::MPEValue value) override;

    // Message thread: the three tracking modes at once, under the tracker's lock that the audio thread
    // holds while it reads them.
    void setTrackingModes(TrackingMode mode);

    std::atomic<bool> mono{false};
    std::atomic<bool> mpe{false};
    QMTuningManager* tuningManager = nullptr;
};
