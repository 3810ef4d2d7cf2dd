#pragma once

#include <array>
#include <string>

namespace tuning
{

class SclScale;
class KbmMapping;
class TunFile;

// Frequencies of MIDI keys 0..127, each finite and within minHz..maxHz however extreme the source.
class NoteTable
{
public:
    static constexpr int numNotes = 128;
    static constexpr double minHz = 1.0e-3;
    static constexpr double maxHz = 1.0e6;

    // The band every key of a tuning must lie in to be played. Below 1 Hz a key is no more than a click a
    // second; above 30 kHz it lies far beyond hearing. Keys 0 and 127 of equal temperament at 440 Hz
    // (8.18 Hz, 12.5 kHz) lie well inside, and so does the top key of a tuning pitched an octave higher
    // (25 kHz), which the synthesizer's table then holds at its own ceiling.
    static constexpr double lowestPlayableHz = 1.0;
    static constexpr double highestPlayableHz = 30000.0;
    // The band holds for the keys of an 88-key keyboard (A0 to C8). Beyond them a tuning of few steps to the
    // octave (a tritave in thirteen, say) leaves hearing by design; those keys need only a frequency the
    // table did not have to cut to its own limits.
    static constexpr int lowestBandKey = 21, highestBandKey = 108;

    // False for NaN and infinities as well.
    static bool isPlayable(double hz) noexcept { return hz >= lowestPlayableHz && hz <= highestPlayableHz; }
    // Whether a key of a tuning can be played at that frequency: inside the band on the keyboard's keys,
    // strictly inside minHz..maxHz beyond them.
    static bool isPlayableKey(int key, double hz) noexcept;
    // For a tuning's user, why the key cannot be played ("note 5 would sound below 1 Hz"); empty when it can.
    static std::string describeUnplayable(int key, double hz);

    // Twelve equal steps per octave, 440 Hz on key 69.
    NoteTable();

    static NoteTable equalTemperament(int referenceKey = 69, double referenceHz = 440.0);
    // Retuned keys take the scale degree the mapping gives them, relative to the reference key's degree;
    // keys outside the mapping's range or unmapped keep equal steps from the reference key and frequency.
    static NoteTable fromScale(const SclScale& scale, const KbmMapping& mapping);
    static NoteTable fromTun(const TunFile& tun);

    // Keys outside 0..127 wrap into the table.
    double frequency(int key) const noexcept { return hz[static_cast<unsigned>(key) & (numNotes - 1)]; }
    bool isMapped(int key) const noexcept { return mapped[static_cast<unsigned>(key) & (numNotes - 1)]; }
    // Why the table cannot be played, naming its first key that cannot (isPlayableKey); empty when all can.
    std::string findUnplayableKey() const;

private:
    struct Unfilled
    {
    };
    explicit NoteTable(Unfilled) noexcept {}

    static double bounded(double f) noexcept;
    // f0 x 2^(cents / 1200), within minHz..maxHz.
    static double fromCents(double f0, double cents) noexcept;

    std::array<double, numNotes> hz{};
    std::array<bool, numNotes> mapped{};
};

} // namespace tuning
