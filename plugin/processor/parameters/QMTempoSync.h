#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** The host-tempo record: the current tempo and two fixed lists of 20 note divisions, turned into seconds,
    rates and texts, and typed texts turned back into divisions. A parameter stores division i of a list as
    the normalised value i / 19; a normalised value x selects division int(20 x). Every index outside 0..18
    reads as the last entry of its list. */
class QMTempoSync
{
public:
    static constexpr int numDivisions = 20;

    QMTempoSync() = default;

    /** Slow list (LFO rates, quantised frequencies): eight bars down to a sixteenth. */
    float getSlowDivisionSeconds(int index);
    float getSlowDivisionHz(int index);
    juce::String getSlowDivisionText(int index);

    /** Fast list (delay times): a 64th-note triplet up to one bar. */
    float getFastDivisionSeconds(int index);
    juce::String getFastDivisionText(int index);

    /** The normalised value of the slow division a text names; the one-bar division (7/19) otherwise. */
    static float divisionFromText(const juce::String& text);
    /** The normalised value of the fast division a text names; the eighth note (10/19) otherwise. */
    static float fastDivisionFromText(const juce::String& text);

    /** Beats (quarter notes) per minute; the processor writes it once per block and never below 1. */
    std::atomic<float> tempo{120.0f};
    /** The seconds returned by the last length request. */
    std::atomic<float> lastDuration{0.0f};
    float tripletFactor = 2.0f / 3.0f;

    juce::String getLastText() const;

private:
    float divisionSeconds(float quarterNotes, int kind) const noexcept;
    void storeLastText(const juce::String& text);

    // Text requests come from the host's and the message thread; the audio thread never asks for text.
    mutable juce::SpinLock lastTextLock;
    juce::String lastText;
};
