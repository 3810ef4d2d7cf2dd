#pragma once

#include <array>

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
