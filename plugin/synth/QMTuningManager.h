#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// The source of note frequencies: a 128-note table (equal temperament at 440 Hz until tuning files are
// read), the MPE and MTS-ESP switches, the global pitch bend and its ranges. No MTS-ESP client is
// connected yet, so a switched-on MTS-ESP gives equal temperament as well.
class QMTuningManager
{
public:
    static constexpr int numNotes = 128;
    static constexpr const char* defaultTuningName = "Default";

    QMTuningManager();

    // The table entry of a note; notes outside 0..127 wrap into the table.
    float getFrequency(int note) const noexcept { return frequencies[(size_t)(note & (numNotes - 1))]; }
    static float equalTemperedFrequency(int note);

    // Whether an MTS-ESP client is connected (never, until the client exists).
    bool hasMtsClient() const noexcept { return false; }
    // Whether the connected master filters a note; without a master nothing is filtered.
    bool shouldFilterNote(int, int) const noexcept { return false; }

    void resetToDefault();
    juce::String getTuningName() const { return tuningName; }

    // Adds "tuningName" and, unless the tuning is the default, "tuningVal" + note for notes 0..127.
    void writeState(juce::XmlElement& state) const;
    // "Default", or no name at all, gives the default tuning.
    void readState(const juce::XmlElement& state);

    std::atomic<bool> mtsEnabled{false};
    std::atomic<bool> mpeMode{false};
    // -1..1, from the master channel (MPE) or any channel (legacy).
    std::atomic<float> globalBend{0.0f};
    std::atomic<int> bendRangeUp{2};
    std::atomic<int> bendRangeDown{2};
    std::atomic<float> octaveRatio{2.0f};

private:
    std::array<float, numNotes> frequencies{};
    juce::String tuningName{defaultTuningName};
};
