/*
 * Composes a dense, seeded thirteen-part song as MIDI events with sample positions, ready to be
 * cut into blocks of any size. makeSong goes bar by bar; for each part it takes a PartWriter,
 * which turns beats into samples and appends notes and controller sweeps. Every random choice
 * comes from one shared SongDraws, so adding, dropping or moving a single draw changes what all
 * later draws give, in the other parts too. Events are appended out of time order and sorted per
 * part at the end.
 */
#include "SongSequence.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zezi::bench
{
namespace
{
// A small generator of our own, so the song does not depend on the standard library's distributions.
class SongDraws
{
public:
    // The seed reaches only the low 32 bits, so the high half keeps the constant's bits and the
    // state can't start at zero, where the shifts and xors of next() would stay forever.
    explicit SongDraws(std::uint32_t seed) : state(0x9e3779b97f4a7c15ull ^ seed) {}

    std::uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 32);
    }
    // 0 .. n - 1.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state;
};

constexpr double beatsPerMinute = 132.0;
// I - vi - IV - V in C, one chord per bar: the root and the chord's tones above it.
constexpr std::array<int, 4> roots{48, 45, 41, 43};
constexpr std::array<std::array<int, 4>, 4> chords{
    {{0, 4, 7, 11}, {0, 3, 7, 10}, {0, 4, 7, 9}, {0, 4, 7, 10}}};
constexpr std::array<int, 7> scale{0, 2, 4, 5, 7, 9, 11};

// Holds a reference into the song's vector, so that vector must not be resized while a writer is
// in use.
struct PartWriter
{
    SongPart& part;
    double samplesPerBeat;
    std::int64_t length;

    std::int64_t at(double beat) const
    {
        // Rounds the absolute position, so errors don't add up: at 48 kHz a beat is 21818.18
        // samples and beat 11 lands on 240000, where eleven rounded beats would give 239998.
        return static_cast<std::int64_t>(std::llround(beat * samplesPerBeat));
    }

    void add(std::int64_t sample, const juce::MidiMessage& m)
    {
        // Events at or past the end are dropped here, so callers may write whole bars. A note that
        // starts before the end and stops after it keeps its note-on but has no note-off.
        if (sample < length)
            part.events.push_back({sample, m});
    }
    void note(double beat, double beats, int pitch, int velocity)
    {
        pitch = std::clamp(pitch, 0, 127);
        // The velocity stays at 1 or more because a note-on with velocity 0 means note-off in
        // MIDI.
        add(at(beat),
            juce::MidiMessage::noteOn(part.channel, pitch, (juce::uint8)std::clamp(velocity, 1, 127)));
        // The note-off comes at least one sample after the note-on, even when both beats round to
        // the same sample.
        add(std::max(at(beat) + 1, at(beat + beats)), juce::MidiMessage::noteOff(part.channel, pitch));
    }
    // A controller (or the bend with number -1, pressure with -2) every `step` beats along a shape.
    template <typename Shape> void sweep(int number, double from, double to, double step, Shape shape)
    {
        for (double beat = from; beat < to; beat += step)
        {
            // The bend takes x from -1 to 1 around the centre 8192 (-1 gives 1, 1 gives 16383);
            // pressure and controllers take 0 to 1. Values outside are clamped.
            const double x = shape(beat);
            if (number == -1)
                add(at(beat), juce::MidiMessage::pitchWheel(
                                  part.channel, std::clamp((int)std::lround(8192.0 + 8191.0 * x), 0, 16383)));
            else if (number == -2)
                add(at(beat), juce::MidiMessage::channelPressureChange(
                                  part.channel, std::clamp((int)std::lround(127.0 * x), 0, 127)));
            else
                add(at(beat), juce::MidiMessage::controllerEvent(
                                  part.channel, number, std::clamp((int)std::lround(127.0 * x), 0, 127)));
        }
    }
};

// Indices from 4 up continue the chord an octave higher: bar 1, index 5 is 45 + 3 + 12 = 60. The
// index must not be negative.
int chordTone(int bar, int index)
{
    const auto& chord = chords[(size_t)(bar % 4)];
    return roots[(size_t)(bar % 4)] + chord[(size_t)(index % 4)] + 12 * (index / 4);
}
} // namespace

std::vector<SongPart> makeSong(double seconds, double sampleRate, std::uint32_t seed)
{
    // The order matters: the index gives the part its MIDI channel (index + 1) and is what the
    // writer(n) calls below use to choose the part.
    static const std::array<const char*, 13> patches{"Percussion/Thump Engine.qmp",
                                                     "Percussion/Snap Cellar.qmp",
                                                     "Percussion/Tin Hat.qmp",
                                                     "Bass/Deep Tide.qmp",
                                                     "Pad/Velvet Hangar.qmp",
                                                     "Pad/Kelp Forest.qmp",
                                                     "Arp & Sequence/Clockwork Heron.qmp",
                                                     "Arp & Sequence/Circuit Rain.qmp",
                                                     "Lead/Solar Wire.qmp",
                                                     "Lead/Neon Cantor.qmp",
                                                     "Pluck/Copper Strum.qmp",
                                                     "Keys/Felted Upright.qmp",
                                                     "Texture & FX/Glass Wind.qmp"};

    SongDraws draws(seed);
    const double samplesPerBeat = sampleRate * 60.0 / beatsPerMinute;
    const auto length = static_cast<std::int64_t>(std::llround(seconds * sampleRate));
    const double beats = static_cast<double>(length) / samplesPerBeat;
    // Rounded up so that the last, partial bar is written too: 32 s are 70.4 beats, hence 18 bars,
    // and add() cuts the excess.
    const int bars = static_cast<int>(std::ceil(beats / 4.0));

    std::vector<SongPart> song(patches.size());
    for (size_t i = 0; i < patches.size(); ++i)
    {
        song[i].patch = patches[i];
        song[i].channel = static_cast<int>(i) + 1;
    }
    auto writer = [&](size_t i)
    {
        return PartWriter{song[i], samplesPerBeat, length};
    };

    for (int bar = 0; bar < bars; ++bar)
    {
        const double b = 4.0 * bar;
        // Drums: kick on the beats, snare on two and four, sixteenth hats with accents and ghost notes.
        auto kick = writer(0), snare = writer(1), hats = writer(2);
        for (int beat = 0; beat < 4; ++beat)
        {
            kick.note(b + beat, 0.25, 36, 110 + draws.below(17));
            if (beat % 2 == 1)
                snare.note(b + beat, 0.25, 38, 100 + draws.below(27));
            else if (draws.below(3) == 0)
                snare.note(b + beat + 0.75, 0.125, 38, 30 + draws.below(20));
        }
        for (int s = 0; s < 16; ++s)
            hats.note(b + 0.25 * s, 0.1, s % 4 == 2 ? 46 : 42, (s % 2 == 0 ? 90 : 50) + draws.below(30));

        // Bass: eighths on the root with octave jumps, a bend swoop into every other bar.
        auto bass = writer(3);
        for (int e = 0; e < 8; ++e)
            bass.note(b + 0.5 * e, 0.4, roots[(size_t)(bar % 4)] - 12 + (draws.below(4) == 0 ? 12 : 0),
                      90 + draws.below(30));
        // The bend starts at -0.5 and rises towards the centre as the next bar nears.
        if (bar % 2 == 1)
            bass.sweep(-1, b + 3.5, b + 4.0, 1.0 / 64.0,
                       [&](double x) { return -0.5 * (b + 4.0 - x) / 0.5; });
        // The sweep's last step, 1/64 beat before the bar, still sits at 8064; this centres the
        // bend one sample before the next bar's first note.
        bass.add(bass.at(b + 4.0) - 1, juce::MidiMessage::pitchWheel(bass.part.channel, 8192));

        // Pads: the bar's chord held, the mod wheel and expression moving under it.
        auto pad = writer(4), pad2 = writer(5);
        for (int t = 0; t < 4; ++t)
            pad.note(b, 3.9, chordTone(bar, t) + 12, 70 + draws.below(20));
        // The shape gets the song's absolute beat, not the beat in the bar, so the curve runs on
        // smoothly across bar lines.
        pad.sweep(1, b, b + 4.0, 1.0 / 16.0, [&](double x) { return 0.5 + 0.5 * std::sin(0.7 * x); });
        if (bar % 2 == 0)
            for (int t = 0; t < 3; ++t)
                pad2.note(b, 7.9, chordTone(bar, t), 60 + draws.below(30));
        pad2.sweep(11, b, b + 4.0, 1.0 / 8.0, [&](double x) { return 0.6 + 0.4 * std::cos(0.3 * x); });

        // Arpeggios: sixteenths up and down the chord, thirty-seconds in every fourth bar.
        auto arp = writer(6), arp2 = writer(7);
        const int steps = bar % 4 == 3 ? 32 : 16;
        for (int s = 0; s < steps; ++s)
        {
            const double step = 4.0 / steps;
            arp.note(b + step * s, step * 0.8, chordTone(bar, s % 8) + 12, 80 + draws.below(40));
            // Half a step after the first arpeggio and running the other way, so the two
            // interlock: s = 0 plays index 0 there and index 7 here.
            arp2.note(b + step * s + step / 2, step * 0.5, chordTone(bar, 7 - s % 8) + 24,
                      60 + draws.below(40));
        }
        arp2.sweep(74, b, b + 4.0, 1.0 / 8.0, [&](double x) { return 0.5 + 0.5 * std::sin(1.3 * x); });

        // Leads: a random walk on the scale in eighths and quarters with vibrato; a counter line with
        // pressure.
        auto lead = writer(8), counter = writer(9);
        // A quarter drawn at beat 3.5 rings into the next bar, which still starts its own line at
        // 0. The number of draws therefore varies from bar to bar.
        for (double beat = 0.0; beat < 4.0;)
        {
            const double len = draws.below(3) == 0 ? 1.0 : 0.5;
            // Fourteen degrees span two octaves, pitches 60 to 83: degree 9 gives 72 + 4 + 12 - 12
            // = 76.
            const int degree = draws.below(14);
            lead.note(b + beat, len * 0.9, 72 + scale[(size_t)(degree % 7)] + 12 * (degree / 7) - 12,
                      80 + draws.below(40));
            beat += len;
        }
        lead.sweep(-1, b, b + 4.0, 1.0 / 48.0, [&](double x) { return 0.04 * std::sin(12.0 * x); });
        lead.sweep(1, b, b + 4.0, 1.0 / 4.0, [&](double x) { return 0.3 + 0.3 * std::sin(0.2 * x); });
        for (int q = 0; q < 4; ++q)
            if (draws.below(4) != 0)
                counter.note(b + q + 0.5 * draws.below(2), 0.45, chordTone(bar, draws.below(4)) + 24,
                             70 + draws.below(40));
        counter.sweep(-2, b, b + 4.0, 1.0 / 16.0, [&](double x) { return 0.5 + 0.5 * std::sin(2.1 * x); });

        // Plucks: each beat the chord strummed, strings 8 ms apart.
        auto pluck = writer(10);
        // The 8 ms are converted to beats, 0.0176 at this tempo, because note() takes beats.
        for (int beat = 0; beat < 4; ++beat)
            for (int t = 0; t < 4; ++t)
                pluck.note(b + beat + t * 0.008 * beatsPerMinute / 60.0, 0.45, chordTone(bar, t) + 12,
                           70 + draws.below(50));

        // Keys: chords on the off-beats under the sustain pedal, changed every bar.
        auto keys = writer(11);
        // Lifting the pedal releases the chords held over from the last bar; it goes down again 64
        // samples later, before this bar's first chord at half a beat, and holds all four chords
        // although their keys last 0.3 beats.
        keys.add(keys.at(b), juce::MidiMessage::controllerEvent(keys.part.channel, 64, 0));
        keys.add(keys.at(b) + 64, juce::MidiMessage::controllerEvent(keys.part.channel, 64, 127));
        for (int beat = 0; beat < 4; ++beat)
            for (int t = 0; t < 4; ++t)
                keys.note(b + beat + 0.5, 0.3, chordTone(bar, t), 60 + draws.below(40));

        // Texture: a long note per two bars, its brightness swept.
        auto fx = writer(12);
        if (bar % 2 == 0)
            fx.note(b, 7.5, chordTone(bar, draws.below(4)) + 24, 50 + draws.below(40));
        fx.sweep(74, b, b + 4.0, 1.0 / 16.0, [&](double x) { return 0.5 + 0.5 * std::sin(0.45 * x); });
    }

    // The player takes events until the first one past its block, so they must be in time order.
    // The stable sort keeps events on the same sample in the order they were written.
    for (auto& part : song)
        std::stable_sort(part.events.begin(), part.events.end(),
                         [](const SongEvent& a, const SongEvent& b) { return a.sample < b.sample; });
    return song;
}

// Counts the notes left after the cut at the song's end, since add() never stored the others.
int countNotes(const std::vector<SongPart>& song)
{
    int notes = 0;
    for (const auto& part : song)
        for (const auto& e : part.events)
            notes += e.message.isNoteOn() ? 1 : 0;
    return notes;
}
} // namespace zezi::bench
