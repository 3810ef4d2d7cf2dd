#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zezi::host
{
/** Reads the MIDI a render plays: a standard MIDI file or a note list. Time stamps are in seconds. */
class MidiInput
{
public:
    /** A comma-separated list of "note:start:length[:velocity]" entries, times in seconds, velocity 1..127
        (100 when left out), all on channel 1; throws HostError on a malformed entry or on a note that
        starts at or after the end of a render of renderSeconds. */
    static juce::MidiMessageSequence parseNoteList(const juce::String& list, double renderSeconds);

    /** Every track of a standard MIDI file merged into one sequence; throws HostError on a bad file and on
        one whose first note starts at or after the end of a render of renderSeconds. */
    static juce::MidiMessageSequence readMidiFile(const juce::File& file, double renderSeconds);
};
} // namespace zezi::host
