/*
 * Translates note divisions between list index, duration at the current tempo, display text and
 * normalised value. The slow and the fast list have the same length and share the helpers for
 * clamping, timing and searching. Asking for a duration or a text also records it as the last one,
 * whichever list it came from. Durations sit in an atomic, while the text needs a spin lock
 * because a juce::String cannot be atomic.
 */
#include "QMTempoSync.h"

namespace
{
enum DivisionKind
{
    straight,
    triplet,
    dotted
};

struct Division
{
    const char* text;
    // What the display text becomes once its parser has normalised it; if the two disagree, a
    // shown text no longer reads back as its own row.
    const char* parseForm;
    // The plain length, before the triplet or dotted factor: "1/2 D" holds 2 and lasts 3 quarter
    // notes.
    float quarterNotes;
    DivisionKind kind;
};

// Runs from the longest to the shortest, so a higher index means a higher rate. Rows are addressed
// by index / 19, so moving one changes what a stored value selects.
constexpr Division slowDivisions[QMTempoSync::numDivisions] = {
    {"8", "8", 32.0f, straight},        {"7", "7", 28.0f, straight},
    {"6", "6", 24.0f, straight},        {"5", "5", 20.0f, straight},
    {"4", "4", 16.0f, straight},        {"3", "3", 12.0f, straight},
    {"2", "2", 8.0f, straight},         {"1", "1", 4.0f, straight},
    {"1/2 D", "1/2D", 2.0f, dotted},    {"1 T", "1T", 4.0f, triplet},
    {"1/2", "1/2", 2.0f, straight},     {"1/4th D", "1/4D", 1.0f, dotted},
    {"1/2 T", "1/2T", 2.0f, triplet},   {"1/4", "1/4", 1.0f, straight},
    {"1/8th D", "1/8D", 0.5f, dotted},  {"1/4th T", "1/4T", 1.0f, triplet},
    {"1/8th", "1/8", 0.5f, straight},   {"1/16th D", "1/16D", 0.25f, dotted},
    {"1/8th T", "1/8T", 0.5f, triplet}, {"1/16th", "1/16", 0.25f, straight},
};

// Runs the other way, from the shortest to the longest. The parse forms carry no "1/", so "1/8"
// and "8" both find the eighth note.
constexpr Division fastDivisions[QMTempoSync::numDivisions] = {
    {"1/64th T", "64T", 0.0625f, triplet}, {"1/64th", "64", 0.0625f, straight},
    {"1/32nd T", "32T", 0.125f, triplet},  {"1/64th D", "64D", 0.0625f, dotted},
    {"1/32nd", "32", 0.125f, straight},    {"1/16th T", "16T", 0.25f, triplet},
    {"1/32nd D", "32D", 0.125f, dotted},   {"1/16th", "16", 0.25f, straight},
    {"1/8th T", "8T", 0.5f, triplet},      {"1/16th D", "16D", 0.25f, dotted},
    {"1/8th", "8", 0.5f, straight},        {"1/4th T", "4T", 1.0f, triplet},
    {"1/8th D", "8D", 0.5f, dotted},       {"1/4th", "4", 1.0f, straight},
    {"1/2 T", "2T", 2.0f, triplet},        {"1/4th D", "4D", 1.0f, dotted},
    {"1/2", "2", 2.0f, straight},          {"1T", "1T", 4.0f, triplet},
    {"1/2D", "2D", 2.0f, dotted},          {"1", "1", 4.0f, straight},
};

int clampIndex(int index) noexcept
{
    // Indices outside 0..18 all give 19, so a negative index ends at the last row and not at the
    // first.
    return index >= 0 && index < QMTempoSync::numDivisions - 1 ? index : QMTempoSync::numDivisions - 1;
}

/** Upper case, trimmed, blanks removed and every "TH" dropped: "1/4th D" becomes "1/4D". */
juce::String normaliseDivisionText(const juce::String& text)
{
    // Upper case has to come before the replacement, so that a typed "th" is matched as well.
    return text.toUpperCase().trim().removeCharacters(" ").replace("TH", "");
}

float findDivision(const Division (&list)[QMTempoSync::numDivisions], const juce::String& form, int fallback)
{
    // Dividing by 19 puts the first row at 0 and the last at 1. Slow "1/4", index 13, gives 0.684,
    // and 20 times that truncates to 13 again.
    for (int i = 0; i < QMTempoSync::numDivisions; ++i)
        if (form == list[i].parseForm)
            return (float)i / 19.0f;
    return (float)fallback / 19.0f;
}
} // namespace

float QMTempoSync::divisionSeconds(float quarterNotes, int kind) const noexcept
{
    // 60 / tempo is the length of a quarter note: at 120 beats per minute it is 0.5 s, so a dotted
    // half lasts 0.5 * 2 * 1.5 = 1.5 s.
    float seconds = (60.0f / tempo.load(std::memory_order_relaxed)) * quarterNotes;
    if (kind == triplet)
        seconds *= tripletFactor;
    else if (kind == dotted)
        seconds *= 1.5f;
    return seconds;
}

float QMTempoSync::getSlowDivisionSeconds(int index)
{
    const auto& division = slowDivisions[clampIndex(index)];
    const float seconds = divisionSeconds(division.quarterNotes, division.kind);
    lastDuration.store(seconds, std::memory_order_relaxed);
    return seconds;
}

float QMTempoSync::getSlowDivisionHz(int index)
{
    // Goes through the seconds, so the last duration is updated here too.
    return 1.0f / getSlowDivisionSeconds(index);
}

float QMTempoSync::getFastDivisionSeconds(int index)
{
    const auto& division = fastDivisions[clampIndex(index)];
    const float seconds = divisionSeconds(division.quarterNotes, division.kind);
    lastDuration.store(seconds, std::memory_order_relaxed);
    return seconds;
}

juce::String QMTempoSync::getSlowDivisionText(int index)
{
    juce::String text(slowDivisions[clampIndex(index)].text);
    storeLastText(text);
    return text;
}

juce::String QMTempoSync::getFastDivisionText(int index)
{
    juce::String text(fastDivisions[clampIndex(index)].text);
    storeLastText(text);
    return text;
}

float QMTempoSync::divisionFromText(const juce::String& text)
{
    // Text that matches no row falls back to index 7, the whole note "1", at 7 / 19 = 0.368.
    return findDivision(slowDivisions, normaliseDivisionText(text), 7);
}

float QMTempoSync::fastDivisionFromText(const juce::String& text)
{
    // "ND" goes too, so that the texts "1/32nd T", "1/32nd" and "1/32nd D" read back as themselves.
    const auto form = normaliseDivisionText(text).replace("ND", "").replace("1/", "");
    // The fallback is index 10, "1/8th".
    return findDivision(fastDivisions, form, 10);
}

juce::String QMTempoSync::getLastText() const
{
    // The copy handed back is made while the lock is still held, so a simultaneous store cannot
    // change the text halfway.
    const juce::SpinLock::ScopedLockType lock(lastTextLock);
    return lastText;
}

void QMTempoSync::storeLastText(const juce::String& text)
{
    const juce::SpinLock::ScopedLockType lock(lastTextLock);
    lastText = text;
}
