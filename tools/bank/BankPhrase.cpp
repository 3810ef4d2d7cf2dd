#include "BankPhrase.h"

#include <array>
#include <cstdint>
#include <iterator>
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

namespace
{
// A part written in beats of a fixed tempo: times and lengths in beats, placed in seconds.
struct Score
{
    BankPhrase& phrase;
    double beat; // seconds

    void note(int channel, int key, int velocity, double at, double length) const
    {
        addNote(phrase, channel, key, juce::jlimit(1, 127, velocity), at * beat, length * beat);
    }
    void controller(int channel, int number, int value, double at) const
    {
        addController(phrase, channel, number, juce::jlimit(0, 127, value), at * beat);
    }
    // A ramp of a controller from one value to another over [at, at + length), in steps.
    void ramp(int channel, int number, int from, int to, double at, double length, int steps = 8) const
    {
        for (int s = 0; s < steps; ++s)
            controller(channel, number, from + (to - from) * s / (steps - 1), at + length * s / steps);
    }
    // The wheel up by depth (of 8192) and back to centre over [at, at + length).
    void bend(int channel, int depth, double at, double length, int steps = 8) const
    {
        for (int s = 0; s <= steps; ++s)
        {
            const double shape = s <= steps / 2 ? (double)s / (steps / 2) : (double)(steps - s) / (steps / 2);
            phrase.events.addEvent(juce::MidiMessage::pitchWheel(channel, 8192 + (int)(depth * shape))
                                       .withTimeStamp((at + length * s / steps) * beat));
        }
    }
};
} // namespace

BankPhrase BankPhrase::popSong()
{
    BankPhrase phrase;
    const Score score{phrase, 0.5};
    Dice dice{20270101u};
    constexpr int bass = 1, keys = 2, lead = 3, pad = 4, drums = 10;
    struct Bar
    {
        int root;               // the bass's root, octave 2
        std::vector<int> chord; // the keys' voicing, led by step from bar to bar
        int padNote;            // the pad's held note above it
    };
    const Bar bars[] = {{45, {57, 60, 64}, 76}, {41, {57, 60, 65}, 77},    {36, {55, 60, 64}, 76},
                        {43, {55, 59, 62}, 74}, {45, {57, 60, 64}, 76},    {41, {57, 60, 65}, 77},
                        {38, {57, 62, 65}, 77}, {40, {56, 59, 62, 64}, 76}};
    // The lead, bar by bar: beat in the bar, length in beats, key; notes of a half or longer are bent.
    struct LeadNote
    {
        int bar;
        double at, length;
        int key;
    };
    const LeadNote melody[] = {
        {0, 0.0, 1.0, 76}, {0, 1.0, 0.5, 72}, {0, 1.5, 0.5, 74}, {0, 2.0, 2.0, 76},  // Am
        {1, 0.0, 1.0, 77}, {1, 1.0, 0.5, 76}, {1, 1.5, 0.5, 72}, {1, 2.0, 2.0, 69},  // F
        {2, 0.0, 0.5, 67}, {2, 0.5, 0.5, 69}, {2, 1.0, 1.0, 72}, {2, 2.0, 1.0, 76},  // C
        {2, 3.0, 1.0, 74}, {3, 0.0, 2.0, 74}, {3, 2.0, 1.0, 71}, {3, 3.0, 1.0, 67},  // G
        {4, 0.0, 1.0, 81}, {4, 1.0, 0.5, 79}, {4, 1.5, 0.5, 76}, {4, 2.0, 2.0, 81},  // Am
        {5, 0.0, 1.0, 84}, {5, 1.0, 1.0, 81}, {5, 2.0, 2.0, 77},                     // F
        {6, 0.0, 1.0, 77}, {6, 1.0, 1.0, 76}, {6, 2.0, 1.0, 74}, {6, 3.0, 1.0, 77},  // Dm
        {7, 0.0, 2.0, 76}, {7, 2.0, 1.0, 80}, {7, 3.0, 1.0, 83}, {8, 0.0, 4.0, 81}}; // E7, Am
    for (int b = 0; b < 8; ++b)
    {
        const double t = 4.0 * b;
        const auto& bar = bars[b];
        const int next = b + 1 < 8 ? bars[b + 1].root : 45;
        // Bass: roots in eighths, the octave on the and of two, a step into the next bar's root.
        const int line[8] = {bar.root, bar.root, bar.root,     bar.root + 12,
                             bar.root, bar.root, bar.root + 7, next + (next > bar.root ? -1 : 2)};
        for (int e = 0; e < 8; ++e)
            score.note(bass, line[e], (e % 2 == 0 ? 112 : 96) + dice.next(-6, 6), t + 0.5 * e, 0.45);
        // Keys: the chord on one, the and of two and four.
        for (const double at : {0.0, 1.5, 3.0})
            for (const int key : bar.chord)
                score.note(keys, key, (at == 0.0 ? 104 : 92) + dice.next(-5, 5), t + at,
                           at == 1.5 ? 1.2 : 0.9);
        // Pad: a held note above the chord, swelling with expression.
        score.note(pad, bar.padNote, 80, t, 3.9);
        score.ramp(pad, 11, 60, 110, t, 4.0);
        // Drums: kick on one, three and the and of three, snare on two and four, hats in eighths (open on
        // the and of four), a crash at each phrase.
        for (const double at : {0.0, 2.0, 2.5})
            score.note(drums, 36, 118 + dice.next(-6, 6), t + at, 0.2);
        for (const double at : {1.0, 3.0})
            if (!(b == 7 && at == 3.0))
                score.note(drums, 38, 112 + dice.next(-8, 8), t + at, 0.2);
        for (int e = 0; e < 8; ++e)
            score.note(drums, e == 7 ? 46 : 42, (e % 2 == 0 ? 96 : 78) + dice.next(-8, 8), t + 0.5 * e,
                       e == 7 ? 0.45 : 0.1);
        if (b % 4 == 0)
            score.note(drums, 49, 120, t, 1.0);
    }
    // The fill into the last bar: snare sixteenths rising to 127, toms falling.
    for (int s = 0; s < 4; ++s)
        score.note(drums, 38, 100 + 9 * s, 31.0 + 0.25 * s, 0.1);
    score.note(drums, 50, 110, 30.0, 0.2);
    score.note(drums, 47, 115, 30.5, 0.2);
    // The last bar: the chord held, kick and crash.
    for (const int key : {57, 60, 64, 69})
        score.note(keys, key, 112, 32.0, 3.5);
    score.note(bass, 33, 120, 32.0, 3.5);
    score.note(pad, 76, 90, 32.0, 3.5);
    score.note(drums, 36, 127, 32.0, 0.2);
    score.note(drums, 49, 127, 32.0, 2.0);

    // The lead: long notes bent up a step and back, the mod wheel opening over the second phrase.
    for (const auto& n : melody)
    {
        const double at = 4.0 * n.bar + n.at;
        score.note(lead, n.key, (n.bar >= 4 ? 112 : 96) + dice.next(-8, 15), at, n.length * 0.92);
        if (n.length >= 2.0)
            score.bend(lead, 2800, at + 0.4, n.length * 0.92 - 0.6);
    }
    score.ramp(lead, 1, 0, 127, 16.0, 16.0, 16);
    score.controller(lead, 1, 0, 35.5);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::stringSerenade()
{
    BankPhrase phrase;
    const Score score{phrase, 0.5};
    Dice dice{20270202u};
    // The sections' channels, low to high: basses, cellos, violas, second and first violins.
    constexpr int basses = 5, cellos = 4, violas = 3, seconds = 2, firsts = 1;
    const int sectionOf[8] = {basses, cellos, cellos, violas, violas, seconds, seconds, firsts};
    // A chord a bar (four beats), voiced low to high for the eight held parts; the first violins' upper
    // desk plays the melody above, two halves a bar.
    struct Bar
    {
        std::array<int, 8> voices;
        int melody[2];
    };
    const Bar bars[] = {
        {{38, 50, 57, 62, 66, 69, 74, 78}, {81, 78}}, // D
        {{35, 47, 54, 62, 66, 71, 74, 78}, {83, 78}}, // Bm
        {{31, 43, 55, 62, 67, 71, 74, 79}, {79, 83}}, // G
        {{33, 45, 55, 61, 64, 69, 73, 76}, {81, 79}}, // A7
        {{30, 42, 57, 61, 66, 69, 73, 78}, {78, 81}}, // F#m
        {{31, 43, 59, 62, 67, 71, 74, 79}, {83, 86}}, // G
        {{28, 40, 55, 62, 67, 71, 74, 79}, {83, 79}}, // Em7
        {{33, 45, 57, 61, 67, 69, 73, 76}, {81, 85}}, // A7
    };
    // Each four-bar phrase grows: the bar's velocity, and expression and mod wheel rising within it.
    const int velocity[8] = {60, 75, 92, 112, 70, 92, 112, 127};
    for (int b = 0; b < 8; ++b)
    {
        const double t = 4.0 * b;
        const auto& bar = bars[b];
        for (size_t v = 0; v < bar.voices.size(); ++v)
            score.note(sectionOf[v], bar.voices[v], velocity[b] + dice.next(-4, 0), t, 3.9);
        for (int h = 0; h < 2; ++h)
            score.note(firsts, bar.melody[h], std::min(127, velocity[b] + 8), t + 2.0 * h, 1.9);
        for (const int channel : {basses, cellos, violas, seconds, firsts})
        {
            score.ramp(channel, 11, 70 + velocity[b] / 4, 127, t, 4.0);
            score.ramp(channel, 1, velocity[b] - 20, velocity[b], t, 4.0, 4);
        }
    }
    // The last chord, eleven notes from D1 to D6, at full velocity.
    const int last[] = {26, 38, 50, 57, 62, 66, 69, 74, 78, 81, 86};
    const int lastSection[] = {basses,  basses,  cellos, cellos, violas, violas,
                               seconds, seconds, firsts, firsts, firsts};
    for (size_t i = 0; i < std::size(last); ++i)
        score.note(lastSection[i], last[i], 127, 32.0, 7.5);
    for (const int channel : {basses, cellos, violas, seconds, firsts})
        score.ramp(channel, 11, 100, 127, 32.0, 2.0, 4);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::pianoPiece()
{
    BankPhrase phrase;
    const Score score{phrase, 0.5};
    Dice dice{20270303u};
    constexpr int piano = 1;
    struct Bar
    {
        int root;                 // the left hand's lowest note
        int third, fifth;         // above the root, in semitones
        std::array<int, 3> chord; // the right hand's chord under the melody
        std::array<int, 4> melody;
    };
    const Bar bars[] = {
        {36, 3, 7, {63, 67, 72}, {79, 75, 77, 79}}, // Cm
        {32, 4, 7, {63, 68, 72}, {80, 79, 77, 75}}, // Ab
        {29, 3, 7, {65, 68, 72}, {77, 77, 80, 84}}, // Fm
        {31, 4, 7, {62, 65, 71}, {83, 83, 79, 77}}, // G7
        {36, 3, 7, {63, 67, 72}, {87, 86, 84, 79}}, // Cm
        {32, 4, 7, {63, 68, 72}, {84, 84, 87, 92}}, // Ab
        {37, 4, 7, {61, 65, 68}, {89, 89, 85, 80}}, // Db
        {31, 4, 7, {62, 65, 71}, {79, 83, 86, 89}}, // G7
    };
    for (int b = 0; b < 8; ++b)
    {
        const double t = 4.0 * b;
        const auto& bar = bars[b];
        // Soft at first, then a crescendo through the second half.
        const int level = b < 4 ? 72 + 4 * b : 92 + 9 * (b - 4);
        // The pedal changes just after each bar line and lifts just before the next.
        score.controller(piano, 64, 127, t + 0.1);
        score.controller(piano, 64, 0, t + 3.95);
        // Left hand: the root, its fifth, the octave and the tenth in eighths, up and back.
        const int r = bar.root;
        const int arpeggio[8] = {
            r,      r + bar.fifth, r + 12, r + 12 + bar.third, r + 12 + bar.fifth, r + 12 + bar.third,
            r + 12, r + bar.fifth};
        for (int e = 0; e < 8; ++e)
            score.note(piano, arpeggio[e], level - 10 + (e == 0 ? 12 : 0) + dice.next(-4, 4), t + 0.5 * e,
                       0.45);
        // Right hand: the chord on one and three under the melody in quarters.
        for (const double at : {0.0, 2.0})
            for (const int key : bar.chord)
                score.note(piano, key, level - 6 + dice.next(-3, 3), t + at, 1.9);
        for (int q = 0; q < 4; ++q)
            if (q == 0 || bar.melody[(size_t)q] != bar.melody[(size_t)q - 1])
                score.note(piano, bar.melody[(size_t)q], level + 6 + dice.next(-3, 3), t + q, 0.95);
    }
    // The last chord: C1 to C7 in both hands at full velocity, held on the pedal.
    score.controller(piano, 64, 127, 32.05);
    for (const int key : {24, 36, 43, 48, 60, 67, 72, 75, 79, 84, 87, 91, 96})
        score.note(piano, key, 127, 32.0, 1.5);
    score.controller(piano, 64, 0, 38.0);
    phrase.lastNoteOff = std::max(phrase.lastNoteOff, 19.0);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::ensembleTutti()
{
    BankPhrase phrase;
    const Score score{phrase, 0.5};
    Dice dice{20270404u};
    constexpr int strings = 1, brass = 2, winds = 3, basses = 4, harp = 5, choir = 6, drums = 10;
    // Dm, Bb, Gm, A, Dm, A: the strings' six-note voicing, the brass's four, the choir's three, the bass's
    // root and the notes of the bar that the winds and the harp run over.
    struct Bar
    {
        int root;
        std::array<int, 6> strings;
        std::array<int, 4> brass;
        std::array<int, 3> choir;
        std::array<int, 4> run;
    };
    const Bar bars[] = {
        {38, {50, 57, 62, 65, 69, 74}, {62, 65, 69, 74}, {74, 77, 81}, {62, 65, 69, 74}},
        {34, {46, 53, 58, 62, 65, 70}, {58, 62, 65, 70}, {74, 77, 82}, {58, 62, 65, 70}},
        {31, {43, 55, 58, 62, 67, 70}, {58, 62, 67, 70}, {74, 79, 82}, {55, 58, 62, 67}},
        {33, {45, 52, 57, 61, 64, 69}, {57, 61, 64, 69}, {73, 76, 81}, {57, 61, 64, 69}},
        {38, {50, 57, 62, 65, 69, 74}, {62, 65, 69, 74}, {74, 77, 81}, {62, 65, 69, 74}},
        {33, {45, 52, 57, 61, 64, 69}, {57, 61, 64, 67}, {73, 76, 79}, {57, 61, 64, 67}},
    };
    for (int b = 0; b < 6; ++b)
    {
        const double t = 4.0 * b;
        const auto& bar = bars[b];
        // A crescendo from forte to full over the six bars.
        const int level = 96 + 6 * b;
        // Strings: the chord in tremolo sixteenths; basses: octaves in quarters.
        for (int s = 0; s < 16; ++s)
            for (const int key : bar.strings)
                score.note(strings, key, level - 8 + dice.next(-6, 6), t + 0.25 * s, 0.22);
        for (int q = 0; q < 4; ++q)
            for (const int key : {bar.root - 12, bar.root})
                score.note(basses, key, level + dice.next(-4, 4), t + q, 0.9);
        // Brass: the chord in halves, swelling; choir: the bar held.
        for (const double at : {0.0, 2.0})
            for (const int key : bar.brass)
                score.note(brass, key, level + 8 + dice.next(-4, 4), t + at, 1.9);
        score.ramp(brass, 11, 80, 127, t, 4.0);
        for (const int key : bar.choir)
            score.note(choir, key, level - 10, t, 3.9);
        // Winds: the bar's notes running up in eighths, doubled at the octave; harp: sixteenths up three
        // octaves.
        for (int e = 0; e < 8; ++e)
        {
            const int key = bar.run[(size_t)(e % 4)] + 12 * (e / 4);
            score.note(winds, key + 12, level + dice.next(-6, 6), t + 0.5 * e, 0.45);
            score.note(winds, key + 24, level - 6 + dice.next(-6, 6), t + 0.5 * e, 0.45);
        }
        for (int s = 0; s < 16; ++s)
            score.note(harp, bar.run[(size_t)(s % 4)] - 12 + 12 * (s / 4), level + dice.next(-8, 8),
                       t + 0.25 * s, 0.5);
        // Timpani rolls on the low toms in thirty-seconds, a crash on each bar.
        for (int r = 0; r < 32; ++r)
            score.note(drums, r % 2 == 0 ? 41 : 43, 90 + 4 * b + dice.next(-8, 8), t + 0.125 * r, 0.1);
        score.note(drums, 49, 120, t, 1.0);
    }
    // The last chord: every part at full velocity, D1 to D7.
    for (const int key : {26, 38, 50, 57, 62, 65, 69, 74, 77, 81, 86, 89, 93, 98})
        score.note(strings, key, 127, 24.0, 3.5);
    for (const int key : {50, 57, 62, 65, 69})
        score.note(brass, key, 127, 24.0, 3.5);
    score.note(drums, 41, 127, 24.0, 0.2);
    score.note(drums, 49, 127, 24.0, 2.0);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::densePart()
{
    BankPhrase phrase;
    const Score score{phrase, 0.5};
    Dice dice{20270505u};
    // Each hand a triad with its lowest note doubled an octave up: C/E, Am, Dm and G.
    const std::array<int, 8> chords[] = {{40, 43, 48, 52, 55, 60, 64, 67},
                                         {45, 48, 52, 57, 60, 64, 69, 72},
                                         {38, 41, 45, 50, 53, 57, 62, 65},
                                         {43, 47, 50, 55, 59, 62, 67, 71}};
    for (int bar = 0; bar < 2; ++bar)
    {
        const double step = bar == 0 ? 0.5 : 0.25;
        for (int c = 0; c < 4; ++c)
            for (double at = 0.0; at < 1.0 - 1.0e-9; at += step)
                for (const int key : chords[c])
                    score.note(1, key, 127 - dice.next(0, 6), 4.0 * bar + c + at, step * 0.9);
    }
    for (const int key : {24, 36, 43, 52, 60, 67, 76, 84, 96})
        score.note(1, key, 127, 8.0, 2.0);
    phrase.events.sort();
    return phrase;
}

std::vector<std::pair<juce::String, BankPhrase>> BankPhrase::songs()
{
    return {{"arrangement", song()},
            {"pop", popSong()},
            {"strings", stringSerenade()},
            {"piano", pianoPiece()},
            {"tutti", ensembleTutti()}};
}

BankPhrase BankPhrase::probe()
{
    BankPhrase phrase;
    addNote(phrase, 1, 48, 100, 0.0, 0.2);
    addNote(phrase, 1, 55, 100, 0.5, 0.2);
    addNote(phrase, 1, 60, 100, 1.0, 1.3);
    for (const int key : {48, 52, 55, 60})
        addNote(phrase, 1, key, 100, 2.5, 1.0);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::keyboard(int lowest, int highest, int velocity, double hold, double gap)
{
    BankPhrase phrase;
    for (int key = lowest; key <= highest; ++key)
        addNote(phrase, 1, key, velocity, (key - lowest) * (hold + gap), hold);
    phrase.events.sort();
    return phrase;
}

BankPhrase BankPhrase::atVelocity(int velocity) const
{
    BankPhrase phrase = *this;
    for (auto* e : phrase.events)
        if (e->message.isNoteOn())
            e->message.setVelocity((float)velocity / 127.0f);
    return phrase;
}
} // namespace zezi::bank
