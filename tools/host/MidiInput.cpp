/*
 * Turns a typed note list or a standard MIDI file into one sequence of events, sorted by time and
 * stamped in seconds from the start of the render. Both readers check their input as they go and
 * throw a HostError that names the offending entry or file. Both also take the render's length, in
 * order to refuse input that could not sound within it. The small helpers parse single fields and
 * word the messages.
 */
#include "MidiInput.h"

#include "HostError.h"
#include "NumberText.h"

#include <cmath>
#include <iomanip>
#include <sstream>

namespace zezi::host
{
namespace
{
// An inclusive limit, checked before the file is opened for reading.
constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;

std::string badEntry(const juce::String& entry, const std::string& problem)
{
    return "bad note entry " + HostError::quoted(entry.toStdString()) + ": " + problem;
}

// Trims the field first, so spaces around the colons are allowed, as in "60 : 0.5 : 1".
double parseNumber(const juce::String& text, const juce::String& entry, const char* what)
{
    const auto value = parseDecimal(text.trim().toStdString());
    if (!value)
        throw HostError(badEntry(entry, std::string(what) + " is not a number"));
    return *value;
}

// Both bounds are inclusive and are tested before the cast to int. Text that is no whole number
// and a number out of range get different messages.
int parseInteger(const juce::String& text, const juce::String& entry, const char* what, int lo, int hi)
{
    const auto value = parseWhole(text.trim().toStdString());
    if (!value)
        throw HostError(badEntry(entry, std::string(what) + " is not a whole number"));
    if (*value < lo || *value > hi)
        throw HostError(badEntry(entry, std::string(what) + " must be from " + std::to_string(lo) + " to " +
                                            std::to_string(hi)));
    return static_cast<int>(*value);
}

std::string seconds(double value)
{
    std::ostringstream text;
    text << std::setprecision(6) << value << " s";
    return text.str();
}
} // namespace

juce::MidiMessageSequence MidiInput::parseNoteList(const juce::String& list, double renderSeconds)
{
    juce::MidiMessageSequence sequence;
    auto entries = juce::StringArray::fromTokens(list, ",", "");
    entries.trim();
    // Stray commas do no harm: "60:0:1,," is one entry. A list of nothing but commas and spaces
    // ends up empty and is refused.
    entries.removeEmptyStrings();
    if (entries.isEmpty())
        throw HostError("the note list is empty");

    for (const auto& entry : entries)
    {
        auto fields = juce::StringArray::fromTokens(entry, ":", "");
        if (fields.size() < 3 || fields.size() > 4)
            throw HostError(badEntry(entry, "expected note:start:length or note:start:length:velocity"));

        const auto note = parseInteger(fields[0], entry, "the note number", 0, 127);
        const auto start = parseNumber(fields[1], entry, "the start time");
        const auto length = parseNumber(fields[2], entry, "the length");
        // Velocity starts at 1 because MIDI treats a note-on with velocity 0 as a note-off.
        const auto velocity =
            fields.size() == 4 ? parseInteger(fields[3], entry, "the velocity", 1, 127) : 100;
        if (start < 0.0)
            throw HostError(badEntry(entry, "the start time is negative"));
        if (length <= 0.0)
            throw HostError(badEntry(entry, "the length must be positive"));
        // Only the start is held to the render's length; a note may end after it.
        if (start >= renderSeconds)
            throw HostError(badEntry(entry, "it starts at " + seconds(start) +
                                                ", at or after the end of the " + seconds(renderSeconds) +
                                                " render"));

        // For example, "60:0.5:1" puts a note-on with velocity 100 at 0.5 s and the note-off at
        // 1.5 s, both on channel 1.
        sequence.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), start);
        sequence.addEvent(juce::MidiMessage::noteOff(1, note), start + length);
    }
    // Entries may come in any order and overlap: "60:0:2,64:1:0.5" adds events at 0, 2, 1 and 1.5
    // s. Pairing looks forward from each note-on, so it has to follow the sort.
    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MidiMessageSequence MidiInput::readMidiFile(const juce::File& file, double renderSeconds)
{
    const auto path = HostError::quoted(file.getFullPathName().toStdString());
    // Tested before existsAsFile, which is false for a folder too and would report it as not
    // found.
    if (file.isDirectory())
        throw HostError("cannot read MIDI file " + path + ": it is a folder");
    if (!file.existsAsFile())
        throw HostError("MIDI file not found: " + path);
    if (file.getSize() > maxMidiFileBytes)
        throw HostError("MIDI file is too large: " + path);
    if (file.getSize() == 0)
        throw HostError("bad MIDI file " + path + ": the file is empty");

    juce::FileInputStream stream(file);
    if (!stream.openedOk())
        throw HostError("cannot read MIDI file " + path + ": " +
                        stream.getStatus().getErrorMessage().toStdString());
    juce::MidiFile midiFile;
    if (!midiFile.readFrom(stream) || midiFile.getNumTracks() == 0)
        throw HostError("bad MIDI file " + path + ": not a standard MIDI file");

    // Done on the whole file before merging, since the conversion needs the tempo events, which
    // may sit in a different track from the notes.
    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        merged.addSequence(*midiFile.getTrack(t), 0.0);
    merged.sort();
    merged.updateMatchedPairs();

    // A file that would play nothing within the render is a mistake, not a silent render.
    double firstNote = -1.0;
    // The sequence is sorted, so the first note-on met is the earliest. isNoteOn skips those with
    // velocity 0, so a file with no others counts as holding no notes.
    for (const auto* event : merged)
        if (event->message.isNoteOn())
        {
            firstNote = event->message.getTimeStamp();
            break;
        }
    if (firstNote < 0.0)
        throw HostError("MIDI file " + path + " holds no notes");
    // Only the earliest note has to start in time; later ones may lie beyond the render's end.
    if (firstNote >= renderSeconds)
        throw HostError("MIDI file " + path + ": its first note starts at " + seconds(firstNote) +
                        ", at or after the end of the " + seconds(renderSeconds) + " render");
    return merged;
}
} // namespace zezi::host
