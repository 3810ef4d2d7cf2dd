#include "BankPhrase.h"

#include <array>
#include <cstdint>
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

// A note-on and its note-off. Notes of one channel and key are added in time order, so that a note-off
// stays ahead of a note-on at the same time once the events are sorted.
void addNote(BankPhrase& phrase, int channel, int note, int velocity, double start, double length)
{
    const double end = start + length;
    phrase.events.addEvent(
        juce::MidiMessage::noteOn(channel, note, (juce::uint8)velocity).withTimeStamp(start));
    phrase.events.addEvent(juce::MidiMessage::noteOff(channel, note).withTimeStamp(end));
    phrase.lastNoteOff = std::max(phrase.lastNoteOff, end);
}

void addController(BankPhrase& phrase, int channel, int controller, int value, double time)
{
    phrase.events.addEvent(
        juce::MidiMessage::controllerEvent(channel, controller, value).withTimeStamp(time));
}

// A fixed linear congruential sequence: the song is the same on every platform and compiler.
struct Dice
{
    std::uint32_t state;
    int next(int lo, int hi)
    {
        state = state * 1664525u + 1013904223u;
        return lo + (int)((state >> 8) % (std::uint32_t)(hi - lo + 1));
    }
};
} // namespace

BankPhrase BankPhrase::forCategory(const juce::String& category, bool expression)
{
    BankPhrase phrase;
    int channel = 1;
    for (const auto& n : notesFor(category))
    {
        if (expression)
        {
            channel = channel % 15 + 2;
            // Pressure and slide rise over the note and fall back before it ends.
            constexpr int steps = 16;
            for (int s = 1; s < steps; ++s)
            {
                const double t = n.start + n.length * s / steps;
                const double shape = s < steps * 3 / 4 ? (double)s / (steps * 3 / 4) : 0.5;
                const int value = juce::jlimit(0, 127, (int)(127.0 * shape));
                phrase.events.addEvent(
                    juce::MidiMessage::channelPressureChange(channel, value).withTimeStamp(t));
                addController(phrase, channel, 74, value, t);
            }
        }
        addNote(phrase, channel, n.note, 100, n.start, n.length);
    }
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::chordFor(const juce::String& category)
{
    if (category == "Bass" || category == "Lead" || category == "Percussion")
        return held({48, 55}, 4.0);
    return held({48, 55, 60, 64, 67}, 4.0);
}

BankPhrase BankPhrase::held(const std::vector<int>& notes, double seconds)
{
    BankPhrase phrase;
    for (const int note : notes)
        addNote(phrase, 1, note, 100, 0.0, seconds);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::song()
{
    BankPhrase phrase;
    Dice dice{20261215u};
    constexpr double beat = 0.5, bar = 4 * beat;
    constexpr int bars = 4;
    // C, A minor, F, G: each bar's root and triad.
    const int roots[bars] = {48, 45, 41, 43};
    const std::array<int, 3> triads[bars] = {{0, 4, 7}, {0, 3, 7}, {0, 4, 7}, {0, 4, 7}};
    // The i-th tone of the bar's chord counted up from its root, across octaves.
    const auto tone = [&](int b, int i)
    {
        return roots[b] + triads[b][(size_t)(i % 3)] + 12 * (i / 3);
    };
    const auto bend = [&](int channel, double start, double length, int depth)
    {
        constexpr int steps = 8;
        for (int s = 0; s <= steps; ++s)
        {
            const double shape = s <= steps / 2 ? (double)s / (steps / 2) : (double)(steps - s) / (steps / 2);
            phrase.events.addEvent(juce::MidiMessage::pitchWheel(channel, 8192 + (int)(depth * shape))
                                       .withTimeStamp(start + length * s / steps));
        }
    };

    for (int b = 0; b < bars; ++b)
    {
        const double t0 = b * bar;
        // 1: bass in eighths, the fifth last; 12: the sub octave held under it.
        for (int e = 0; e < 8; ++e)
            addNote(phrase, 1, roots[b] - 12 + (e == 7 ? 7 : 0), dice.next(90, 120), t0 + e * beat / 2,
                    beat / 2 * 0.9);
        addNote(phrase, 12, roots[b] - 24, 100, t0, bar * 0.95);
        // 2: the triad held on the sustain pedal; 7: offbeat chords of four notes on the pedal.
        for (const int channel : {2, 7})
        {
            addController(phrase, channel, 64, 127, t0);
            addController(phrase, channel, 64, 0, t0 + bar - 0.01);
        }
        for (int i = 3; i < 6; ++i)
            addNote(phrase, 2, tone(b, i), 70, t0, bar * 0.5);
        for (int e = 1; e < 8; e += 2)
            for (int i = 3; i < 7; ++i)
                addNote(phrase, 7, tone(b, i), dice.next(95, 120), t0 + e * beat / 2, beat / 4);
        // 3: strings on root, fifth and octave; 11: a choir above; both swell with expression.
        for (const int i : {0, 2, 3})
            addNote(phrase, 3, tone(b, i), 80, t0, bar * 0.95);
        for (int i = 6; i < 9; ++i)
            addNote(phrase, 11, tone(b, i), 75, t0, bar * 0.95);
        for (int s = 0; s < 8; ++s)
            for (const int channel : {3, 11})
                addController(phrase, channel, 11, 64 + 63 * s / 7, t0 + s * bar / 8);
        // 4: sixteenths up and down two octaves of the chord; 9: a plucked line in eighths.
        for (int s = 0; s < 16; ++s)
            addNote(phrase, 4, tone(b, 3 + (s < 8 ? s % 6 : 5 - s % 6)), dice.next(80, 110),
                    t0 + s * beat / 4, beat / 4 * 0.8);
        for (int e = 0; e < 8; ++e)
            addNote(phrase, 9, tone(b, 3 + dice.next(0, 5)), dice.next(85, 115), t0 + e * beat / 2,
                    beat / 2 * 0.6);
        // 5: a lead in quarters and eighths, its long notes bent up, the mod wheel rising over the song;
        // 6: a counter line in halves.
        for (int q = 0; q < 4; ++q)
        {
            const double t = t0 + q * beat;
            if (q % 2 == 0)
            {
                addNote(phrase, 5, tone(b, 6 + dice.next(0, 2)), dice.next(100, 127), t, beat * 0.95);
                bend(5, t + 0.1, beat * 0.8, 2000 + 500 * b);
            }
            else
            {
                addNote(phrase, 5, tone(b, 6 + dice.next(0, 3)), dice.next(100, 127), t, beat / 2 * 0.9);
                addNote(phrase, 5, tone(b, 5 + dice.next(0, 3)), dice.next(100, 127), t + beat / 2,
                        beat / 2 * 0.9);
            }
            addController(phrase, 5, 1, (b * 4 + q) * 127 / 15, t);
        }
        for (int h = 0; h < 2; ++h)
            addNote(phrase, 6, tone(b, 4 + dice.next(0, 2)), 90, t0 + h * bar / 2, bar / 2 * 0.95);
        // 8: brass stabs on one and the and of two; 13: bells on one and three, the second bent down.
        for (const double at : {0.0, 1.5})
            for (int i = 3; i < 7; ++i)
                addNote(phrase, 8, tone(b, i), 127, t0 + at * beat, 0.2);
        addNote(phrase, 13, tone(b, 9 + dice.next(0, 2)), dice.next(90, 127), t0, 0.4);
        addNote(phrase, 13, tone(b, 9 + dice.next(0, 2)), dice.next(90, 127), t0 + 2 * beat, 0.4);
        bend(13, t0 + 2 * beat, 0.4, -3000);
        // 10: drums: kick on one, three and the and of three, snare on two and four, hats in eighths, a
        // crash.
        for (const double at : {0.0, 2.0, 2.5})
            addNote(phrase, 10, 36, dice.next(110, 127), t0 + at * beat, 0.1);
        for (const double at : {1.0, 3.0})
            addNote(phrase, 10, 38, dice.next(105, 127), t0 + at * beat, 0.1);
        for (int e = 0; e < 8; ++e)
            addNote(phrase, 10, 42, dice.next(70, 110), t0 + e * beat / 2, 0.05);
        addNote(phrase, 10, 49, 120, t0, 0.3);
    }
    phrase.events.sort();
    return phrase;
}
} // namespace zezi::bank
