#include "BankPhrase.h"

#include <vector>

namespace zezi::bank
{
namespace
{
struct Note
{
    int note;
    double start, length;
};

// The notes of each category; times in seconds (a beat is 0.5 s).
std::vector<Note> notesFor(const juce::String& category)
{
    if (category == "Bass")
        return {{36, 0.0, 0.45}, {36, 0.5, 0.2}, {43, 0.75, 0.45}, {41, 1.25, 0.45},
                {39, 1.75, 0.7}, {31, 2.5, 0.2}, {34, 2.75, 0.2},  {36, 3.0, 0.9}};
    if (category == "Lead")
        return {{60, 0.0, 0.45}, {63, 0.5, 0.45}, {67, 1.0, 0.2}, {70, 1.25, 0.7},
                {72, 2.0, 0.45}, {70, 2.5, 0.2},  {67, 2.75, 1.2}};
    if (category == "Pad")
        return {{48, 0.0, 3.0}, {55, 0.0, 3.0}, {58, 0.0, 3.0}, {63, 0.0, 3.0}, {67, 0.0, 3.0}};
    if (category == "Keys")
        return {{48, 0.0, 0.9}, {55, 0.0, 0.9}, {60, 0.0, 0.9}, {64, 0.0, 0.9},
                {45, 1.0, 0.9}, {52, 1.0, 0.9}, {57, 1.0, 0.9}, {60, 1.0, 0.9},
                {41, 2.0, 1.4}, {53, 2.0, 1.4}, {57, 2.0, 1.4}, {64, 2.0, 1.4}};
    if (category == "Pluck")
    {
        std::vector<Note> notes;
        const int pattern[] = {60, 67, 72, 75, 79, 75, 72, 67};
        for (int i = 0; i < 16; ++i)
            notes.push_back({pattern[i % 8] - (i >= 8 ? 2 : 0), 0.25 * i, 0.15});
        return notes;
    }
    if (category == "Arp/Sequence")
        return {{48, 0.0, 3.5}, {55, 0.0, 3.5}, {60, 0.0, 3.5}, {63, 0.0, 3.5}};
    if (category == "Percussion")
        return {{36, 0.0, 0.1},  {42, 0.25, 0.1}, {38, 0.5, 0.1},  {42, 0.75, 0.1}, {36, 1.0, 0.1},
                {36, 1.25, 0.1}, {38, 1.5, 0.1},  {46, 1.75, 0.1}, {36, 2.0, 0.1},  {42, 2.25, 0.1},
                {38, 2.5, 0.1},  {50, 2.75, 0.1}, {45, 3.0, 0.1},  {41, 3.25, 0.1}};
    // Textures and effects: a low fifth with a note above it, held.
    return {{43, 0.0, 3.5}, {50, 0.0, 3.5}, {62, 0.0, 3.5}};
}
} // namespace

BankPhrase BankPhrase::forCategory(const juce::String& category, bool expression)
{
    BankPhrase phrase;
    int channel = 1;
    for (const auto& n : notesFor(category))
    {
        if (expression)
            channel = channel % 15 + 2;
        const double end = n.start + n.length;
        phrase.events.addEvent(
            juce::MidiMessage::noteOn(channel, n.note, (juce::uint8)100).withTimeStamp(n.start));
        if (expression)
        {
            // Pressure and slide rise over the note and fall back before it ends.
            constexpr int steps = 16;
            for (int s = 1; s < steps; ++s)
            {
                const double t = n.start + n.length * s / steps;
                const double shape = s < steps * 3 / 4 ? (double)s / (steps * 3 / 4) : 0.5;
                const int value = juce::jlimit(0, 127, (int)(127.0 * shape));
                phrase.events.addEvent(
                    juce::MidiMessage::channelPressureChange(channel, value).withTimeStamp(t));
                phrase.events.addEvent(
                    juce::MidiMessage::controllerEvent(channel, 74, value).withTimeStamp(t));
            }
        }
        phrase.events.addEvent(juce::MidiMessage::noteOff(channel, n.note).withTimeStamp(end));
        phrase.lastNoteOff = std::max(phrase.lastNoteOff, end);
    }
    phrase.events.sort();
    return phrase;
}
} // namespace zezi::bank
