/*
 * Fills the 128-entry frequency table from equal steps, from a scale with its keyboard mapping, or
 * from a list of cents per key, and words the reason why a key cannot be played. All three
 * builders start from the Unfilled constructor, express a key as cents from a base frequency and
 * let fromCents turn that into Hz, so stored entries have passed the clamp in bounded. The
 * playability checks see the clamped value, so beyond the keyboard's keys an entry equal to minHz
 * or maxHz counts as cut.
 */
#include "tuning/NoteTable.h"

#include "tuning/KbmMapping.h"
#include "tuning/SclScale.h"
#include "tuning/TunFile.h"

#include <algorithm>
#include <cmath>

namespace tuning
{

NoteTable::NoteTable() : NoteTable(equalTemperament())
{
}

double NoteTable::bounded(double f) noexcept
{
    // std::clamp would hand a NaN back unchanged, because its comparisons are all false, so NaN is
    // replaced first.
    if (std::isnan(f))
        return minHz;
    return std::clamp(f, minHz, maxHz);
}

double NoteTable::fromCents(double f0, double cents) noexcept
{
    // Exponents beyond +-2048 octaves only saturate, so they are cut before exp2 can overflow.
    const double octaves = std::clamp(cents / 1200.0, -2048.0, 2048.0);
    return bounded(f0 * std::exp2(octaves));
}

bool NoteTable::isPlayableKey(int key, double hz) noexcept
{
    if (key >= lowestBandKey && key <= highestBandKey)
        return isPlayable(hz);
    return hz > minHz && hz < maxHz; // false for NaN as well
}

std::string NoteTable::describeUnplayable(int key, double hz)
{
    if (isPlayableKey(key, hz))
        return {};
    const std::string note = "note " + std::to_string(key);
    if (std::isnan(hz))
        return note + " has no frequency";
    if (hz <= 0.0)
        return note + " has a frequency of zero or below";
    // NaN has to be gone by here, since it would fail this test and be reported as too high. For
    // keys outside the band, only values at or beyond minHz or maxHz get this far, so one of the
    // two messages fits.
    if (hz < lowestPlayableHz)
        return note + " would sound below " + std::to_string(static_cast<int>(lowestPlayableHz)) + " Hz";
    return note + " would sound above " + std::to_string(static_cast<int>(highestPlayableHz)) + " Hz";
}

std::string NoteTable::findUnplayableKey() const
{
    for (int n = 0; n < numNotes; ++n)
        if (const auto problem = describeUnplayable(n, hz[static_cast<std::size_t>(n)]); !problem.empty())
            return problem;
    return {};
}

NoteTable NoteTable::equalTemperament(int referenceKey, double referenceHz)
{
    NoteTable t{Unfilled{}};
    for (int n = 0; n < numNotes; ++n)
    {
        // Key 60 with the defaults lies 900 cents below key 69: 440 x 2^(-0.75) = 261.63 Hz.
        t.hz[static_cast<std::size_t>(n)] = fromCents(referenceHz, 100.0 * (n - referenceKey));
        t.mapped[static_cast<std::size_t>(n)] = true;
    }
    return t;
}

NoteTable NoteTable::fromScale(const SclScale& scale, const KbmMapping& mapping)
{
    NoteTable t{Unfilled{}};
    long long referenceDegree = 0;
    // A parsed mapping always maps its reference key; the fallback only guards a hand-built one.
    const bool referenceMapped =
        mapping.patternDegree(mapping.referenceKey, scale.degreeCount(), referenceDegree);
    const double referenceCents = scale.pitchCents(referenceDegree);

    for (int n = 0; n < numNotes; ++n)
    {
        long long degree = 0;
        // Without a degree for the reference key there is nothing to measure from, so all keys
        // then fall back to equal steps.
        const bool keyMapped =
            referenceMapped && mapping.isRetuned(n) && mapping.patternDegree(n, scale.degreeCount(), degree);
        // With the default scale and mapping, key 69 is degree 9, 900 cents above the reference,
        // which gives 440 Hz.
        const double cents =
            keyMapped ? scale.pitchCents(degree) - referenceCents : 100.0 * (n - mapping.referenceKey);
        t.hz[static_cast<std::size_t>(n)] = fromCents(mapping.referenceHz, cents);
        t.mapped[static_cast<std::size_t>(n)] = keyMapped;
    }
    return t;
}

NoteTable NoteTable::fromTun(const TunFile& tun)
{
    NoteTable t{Unfilled{}};
    for (int n = 0; n < numNotes; ++n)
    {
        t.hz[static_cast<std::size_t>(n)] =
            fromCents(tun.getBaseHz(), tun.getCents()[static_cast<std::size_t>(n)]);
        t.mapped[static_cast<std::size_t>(n)] = true;
    }
    return t;
}

} // namespace tuning
