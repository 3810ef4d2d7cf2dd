#include "MidiInput.h"

#include "HostError.h"

#include <cmath>

namespace zezi::host
{
namespace
{
constexpr juce::int64 maxMidiFileBytes = 16 * 1024 * 1024;

double parseNumber(const juce::String& text, const juce::String& entry, const char* what)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.+-eE"))
        throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) + ": " + what +
                        " is not a number");
    const auto value = trimmed.getDoubleValue();
    if (!std::isfinite(value))
        throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) + ": " + what +
                        " is not finite");
    return value;
}

int parseInteger(const juce::String& text, const juce::String& entry, const char* what, int lo, int hi)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789"))
        throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) + ": " + what +
                        " is not a whole number");
    const auto value = trimmed.getLargeIntValue();
    if (value < lo || value > hi)
        throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) + ": " + what +
                        " must be from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(value);
}
} // namespace

juce::MidiMessageSequence MidiInput::parseNoteList(const juce::String& list)
{
    juce::MidiMessageSequence sequence;
    auto entries = juce::StringArray::fromTokens(list, ",", "");
    entries.trim();
    entries.removeEmptyStrings();
    if (entries.isEmpty())
        throw HostError("the note list is empty");

    for (const auto& entry : entries)
    {
        auto fields = juce::StringArray::fromTokens(entry, ":", "");
        if (fields.size() < 3 || fields.size() > 4)
            throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) +
                            ": expected note:start:length or note:start:length:velocity");

        const auto note = parseInteger(fields[0], entry, "the note number", 0, 127);
        const auto start = parseNumber(fields[1], entry, "the start time");
        const auto length = parseNumber(fields[2], entry, "the length");
        const auto velocity =
            fields.size() == 4 ? parseInteger(fields[3], entry, "the velocity", 1, 127) : 100;
        if (start < 0.0)
            throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) +
                            ": the start time is negative");
        if (length <= 0.0)
            throw HostError("bad note entry " + HostError::quoted(entry.toStdString()) +
                            ": the length must be positive");

        sequence.addEvent(juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)), start);
        sequence.addEvent(juce::MidiMessage::noteOff(1, note), start + length);
    }
    sequence.sort();
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MidiMessageSequence MidiInput::readMidiFile(const juce::File& file)
{
    const auto path = HostError::quoted(file.getFullPathName().toStdString());
    if (!file.existsAsFile())
        throw HostError("MIDI file not found: " + path);
    if (file.getSize() > maxMidiFileBytes)
        throw HostError("MIDI file is too large: " + path);

    juce::FileInputStream stream(file);
    juce::MidiFile midiFile;
    if (!stream.openedOk())
        throw HostError("cannot read MIDI file: " + path);
    if (!midiFile.readFrom(stream) || midiFile.getNumTracks() == 0)
        throw HostError("bad MIDI file " + path + ": not a standard MIDI file");

    midiFile.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
        merged.addSequence(*midiFile.getTrack(t), 0.0);
    merged.sort();
    merged.updateMatchedPairs();
    return merged;
}
} // namespace zezi::host
