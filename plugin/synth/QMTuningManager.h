#pragma once

#include "processor/handoff/QMSnapshot.h"
#include "tuning/KbmMapping.h"
#include "tuning/NoteTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace mts
{
class MtsClient;
}

// The source of note frequencies: a 128-note table (equal temperament at 440 Hz, or a loaded .tun, or a
// .scl laid out by the last .kbm), the tuning's name, the MPE and MTS-ESP switches, the global pitch bend
// and its ranges, and the MTS-ESP client through which a tuning master can retune every note.
//
// The table and name are replaced on the message or host thread and handed to the audio thread as one
// snapshot, so a voice never sees a half-written table. Writers serialise on a lock that the audio thread
// never takes; the switches and bend values are atomics.
class QMTuningManager
{
public:
    static constexpr int numNotes = 128;
    static constexpr const char* defaultTuningName = "Default";
    static constexpr const char* mtsTuningName = "MTS-ESP";
    static constexpr const char* openErrorText = "Error opening the file.";
    static constexpr float minimumFrequency = 0.01f;
    static constexpr float maximumFrequency = 17000.0f;

    // Takes the MTS-ESP master library where the client finds it (mts::MtsClient's default constructor).
    QMTuningManager();
    // Takes the master library from that file only (an empty path: none).
    explicit QMTuningManager(const std::string& mtsLibraryPath);
    ~QMTuningManager();

    QMTuningManager(const QMTuningManager&) = delete;
    QMTuningManager& operator=(const QMTuningManager&) = delete;

    // Audio thread (the table's one reader): the table entry of a note; notes outside 0..127 wrap.
    float getFrequency(int note) const noexcept;
    // Message side: the table as last published.
    std::array<float, numNotes> getFrequencyTable() const;
    static float equalTemperedFrequency(int note);

    // The note's frequency as voices play it: while MTS-ESP is on and a master runs, the master's answer
    // for MIDI channel 1-16 (or for no channel when the channel is anything else); otherwise, and for a
    // value the master gives that cannot be played, the table, so a loaded tuning sounds without a master.
    float getNoteFrequency(int note, int midiChannel) const noexcept;
    bool hasMtsClient() const noexcept { return mtsClient != nullptr; }
    bool hasMtsMaster() const noexcept;
    // MTS-ESP is on and a master runs: the master, not the table, gives the notes their pitch.
    bool isMtsPlaying() const noexcept;
    // What sounds, for the settings strip: the master's scale name (or "MTS-ESP" when it gives none) while
    // the master plays, else the tuning's name.
    juce::String getPlayingTuningName() const;
    // True when the note must not play: MTS-ESP is on and a running master filters it on that MTS-ESP
    // channel (0-15, or -1 for none); never without a master.
    bool shouldFilterNote(int note, int mtsChannel) const noexcept;

    // By extension, in any case: .tun and .scl retune, .kbm lays out the next .scl; anything else is
    // ignored. False when nothing was loaded; getLastError() says why. A file that cannot be read, or a
    // tuning with a key outside the band that can be played (tuning::NoteTable::isPlayable), changes
    // nothing: the tuning that played plays on.
    bool loadTuningFile(const juce::File& file);
    // Equal temperament at 440 Hz, named "Default".
    void resetToDefault();
    // Re-makes the default scale and names the tuning "Default", leaving the table as it is.
    void resetDefaultScale();
    void rebuildFrequencyTable(float multiplier);
    float transposeFrequency(float frequency, float semitones) const noexcept;

    juce::String getTuningName() const;
    // Why the last file was refused; empty after a file that loaded.
    juce::String getLastError() const;

    // "tuningName" and, unless the tuning is the default, "tuningVal" + note for notes 0..127.
    void writeState(juce::XmlElement& state) const;
    // "Default", no name, or any tuningVal missing, not a number or outside the band that can be played
    // (tuning::NoteTable::isPlayable) gives the default tuning, equal temperament at 440 Hz; values above
    // the table's ceiling are clamped as the table builder clamps.
    void readState(const juce::XmlElement& state);

    // Frees replaced tables that the audio thread has left; every publication does it as well.
    void collect();

    // Written by the processor from the "EnableMTS" option at every parameter pass.
    std::atomic<bool> mtsEnabled{true};
    std::atomic<bool> mpeMode{false};
    // -1..1, from the master channel (MPE) or any channel (legacy).
    std::atomic<float> globalBend{0.0f};
    std::atomic<int> bendRangeUp{2};
    std::atomic<int> bendRangeDown{2};
    std::atomic<float> octaveRatio{2.0f};

private:
    struct Tuning
    {
        std::array<float, numNotes> table{};
        juce::String name{defaultTuningName};
    };

    bool loadTunFile(const juce::File& file);
    bool loadSclFile(const juce::File& file);
    bool loadKeyboardMapping(const juce::File& file);

    // With the writer lock held.
    void resetToDefaultLocked();
    void rebuildLocked(float multiplier);
    void publishLocked(const std::array<float, numNotes>& table);

    static float clampFrequency(double frequency) noexcept;
    // "The tuning cannot be played: ..." for a table with a key outside the playable band, else empty.
    static juce::String unplayableError(const tuning::NoteTable& table);
    static bool readTableValue(const juce::XmlElement& state, int note, double& value);

    float referenceFrequency = 440.0f;
    float stepsPerOctave = 12.0f;
    int referenceNote = 69;
    tuning::NoteTable activeScale;
    tuning::NoteTable defaultScale;
    tuning::KbmMapping mapping;
    juce::String tuningName{defaultTuningName};
    juce::String lastError;

    mutable std::mutex writerLock;
    mutable QMSnapshot<Tuning> tuningSnapshot;
    std::unique_ptr<mts::MtsClient> mtsClient;
};
