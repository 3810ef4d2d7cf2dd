#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace zezi::bank
{
/** The test phrase of a category, at 120 BPM from time 0: notes chosen to suit the sounds it holds (a
    low line for basses, a held chord for pads, short hits for percussion ...), velocity 100. With
    `expression`, every note plays on a channel of its own (MPE's member channels 2..16) and swells in
    pressure and slide while it is held. */
struct BankPhrase
{
    juce::MidiMessageSequence events; // time stamps in seconds
    double lastNoteOff = 0.0;

    static BankPhrase forCategory(const juce::String& category, bool expression);

    /** A chord held for 4 s at velocity 100, the most a patch of the category is played with at once: the
        five notes C3 G3 C4 E4 G4 (48 55 60 64 67) for the categories played in chords, the root and fifth
        C3 G3 for bass, lead and percussion. */
    static BankPhrase chordFor(const juce::String& category);

    /** These notes held together from time 0 for that long, velocity 100. */
    static BankPhrase held(const std::vector<int>& notes, double seconds);

    /** A whole arrangement sent into one patch, as when a song's file plays all its channels through it:
        thirteen parts at once for 8 s (bass, drums on channel 10, held chords with the sustain pedal, stabs,
        an arpeggio, lines with pitch bends and the mod wheel, expression swells), velocities up to 127. The
        same every time. */
    static BankPhrase song();

    /** A pop arrangement, 17 s at 120 BPM in A minor (Am F C G, Am F Dm E7, Am): bass in eighths, syncopated
        chords, a held pad that swells, a lead with bends and the mod wheel, and drums on channel 10 with
        a fill into the last bar. */
    static BankPhrase popSong();

    /** A string serenade, 20 s in D major: five sections in divisi (up to eleven notes at once) holding
        whole-bar chords under a melody in halves, each phrase a crescendo (velocity and expression) that
        ends at 127. */
    static BankPhrase stringSerenade();

    /** A piano piece, 19 s in C minor on the sustain pedal: arpeggios in the left hand from F1 up, chords
        and a melody in the right reaching F6, a crescendo into a last chord of C1 to C7 at velocity 127. */
    static BankPhrase pianoPiece();

    /** An orchestral tutti, 14 s in D minor, a crescendo to full: string tremolo in six-note chords, brass
        chords swelling in halves, a choir, winds and a harp running in octaves, basses in octaves and
        timpani rolls, up to 30 notes at once, into a last chord of D1 to D7 at velocity 127. */
    static BankPhrase ensembleTutti();

    /** A dense part, 5 s at 120 BPM in C major: block chords of eight notes from D2 to C5 (each hand a triad
        with its lowest note doubled an octave up), a bar of C Am Dm G struck in eighths and the same bar in
        repeated sixteenths, velocities 121 to 127, then a wide chord from C1 to C7 at 127. Each chord starts
        as many voices as most patches have, together on one sample. The same every time. */
    static BankPhrase densePart();

    /** The song sources a patch's headroom is measured with, by name: the arrangement of song(), and the
        pop, string, piano and tutti pieces. The dense part is measured on its own. */
    static std::vector<std::pair<juce::String, BankPhrase>> songs();

    /** The same notes for every patch, so that patches of different categories can be compared: C3 and G3
        short, C4 held, then the chord C3 E3 G3 C4; 3.5 s at velocity 100. */
    static BankPhrase probe();

    /** Each key from lowest to highest in turn, held `hold` seconds with `gap` seconds of silence before
        the next, at this velocity. */
    static BankPhrase keyboard(int lowest, int highest, int velocity, double hold, double gap);

    /** This phrase with every note-on at this velocity. */
    BankPhrase atVelocity(int velocity) const;
};
} // namespace zezi::bank
