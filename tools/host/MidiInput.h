#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zezi::host
{
/** Reads the MIDI a render plays: a standard MIDI file or a note list. Time stamps are in seconds. */
class MidiInput
{
public:
    /** A comma-separated list of "note:start:length[:velocity]" entries, times in seconds, velocity 1..127
        (100 when left out), all on channel 1; throws HostError on a malformed entry. */
    static juce::MidiMessageSequence parseNoteList(const juce::String& list);

    /** Every track of a standard MIDI file merged into one sequence; throws HostError on a bad file. */
    static juce::MidiMessageSequence readMidiFile(const juce::File& file);
};
} // namespace zezi::host
