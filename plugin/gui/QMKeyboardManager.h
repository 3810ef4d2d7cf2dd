#pragma once

#include "gui/QMKeyboard.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

// The holder of the on-screen keyboard and its key state, owned by the modulation row for the processor's
// life and shown inside the MIDI Input modulator. The key state locks, so it stays on the message thread:
// the notes played on screen reach the audio thread through a fixed-size lock-free queue, and the host's
// notes come back to the keys as a 128-bit mask. Latch changes and releases asked for on the audio thread
// are applied by the holder's timer on the message thread.
class QMKeyboardManager : public juce::Component,
                          private juce::MidiKeyboardState::Listener,
                          private QMSharedTimer
{
public:
    static constexpr int keyboardInset = 5;
    static constexpr int queueCapacity = 512;
    static constexpr int timerMs = 50;
    static constexpr int numNotes = QMKeyboard::numNotes;
    // Room for a block's host MIDI plus the screen's notes; only a larger block than that allocates.
    static constexpr size_t mergedMidiBytes = 16384;

    QMKeyboardManager();
    ~QMKeyboardManager() override;

    // --- message thread -------------------------------------------------------------------------------
    void setLatchMode(bool on);
    // Every note the keyboard holds gets its note-off: call it when the plug-in window closes.
    void releaseAllNotes();
    // All keys up and nothing pending, for a prepare or a release of the audio side: call it with the
    // message thread held and no block running.
    void resetState();
    QMKeyboard& getKeyboard() noexcept { return *keyboard; }
    void resized() override;
    void paint(juce::Graphics&) override {}

    // --- any thread -----------------------------------------------------------------------------------
    // Asks the message thread to set the latch mode, or to release every note, at its next check.
    void requestLatchMode(bool on) noexcept;
    void requestRelease() noexcept { releaseRequested.store(true, std::memory_order_release); }
    bool isLatchMode() const noexcept { return keyboard->isLatchMode(); }
    bool isHostNoteOn(int note) const noexcept;

    // --- audio thread ---------------------------------------------------------------------------------
    // Notes the host plays in this block, on any channel, light the keys.
    void followHostNotes(const juce::MidiBuffer& midi) noexcept;
    bool hasPendingNotes() const noexcept { return fifo.getNumReady() > 0; }
    // Appends the notes played on screen since the last call, at sample 0, in the order they were played.
    void takePendingNotes(juce::MidiBuffer& target) noexcept;
    // The block's MIDI as the instrument should play it: the host's notes light the keys, and the screen's
    // notes since the last block join them (in a copy kept here, so the host's buffer stays untouched).
    const juce::MidiBuffer& mergeNotes(const juce::MidiBuffer& hostMidi) noexcept;

    // Message thread, for the editor's and tests' checks: applies what the audio thread asked for.
    void applyRequests();

    juce::MidiKeyboardState keyboardState;

private:
    struct NoteEvent
    {
        std::uint8_t status = 0, note = 0, velocity = 0;
    };

    void handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void push(const juce::MidiMessage& message) noexcept;
    void timerCallback() override { applyRequests(); }
    void setHostNote(int note, bool on) noexcept;

    std::unique_ptr<QMKeyboard> keyboard;
    juce::AbstractFifo fifo{queueCapacity};
    std::array<NoteEvent, queueCapacity> events{};
    QMKeyboard::NoteMask hostNotes{};
    // -1: nothing asked; 0 or 1: the latch mode asked for.
    std::atomic<int> requestedLatch{-1};
    std::atomic<bool> releaseRequested{false};
    juce::MidiBuffer merged;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMKeyboardManager)
};
