#pragma once

#include "gui/QMSharedTimer.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <vector>

// The on-screen keyboard: white and black keys in one row that play note-ons and note-offs on MIDI channel
// 1 into a key state, by mouse (velocity from the height of the click) or by the computer keys
// "awsedftgyhujkolp;". In latch mode a click toggles a key and a drag latches every key it passes. Notes
// the host plays light the keys through a note mask the owner hands in.
class QMKeyboard : public juce::Component,
                   public juce::MidiKeyboardState::Listener,
                   public juce::ChangeBroadcaster,
                   public QMSharedTimer
{
public:
    // Colour ids, the same numbers as the toolkit's keyboard uses, so look-and-feels know them.
    enum ColourIds
    {
        whiteNoteColourId = 0x1005000,
        blackNoteColourId = 0x1005001,
        keySeparatorLineColourId = 0x1005002,
        mouseOverKeyOverlayColourId = 0x1005003,
        keyDownOverlayColourId = 0x1005004,
        textLabelColourId = 0x1005005,
        upDownButtonBackgroundColourId = 0x1005006,
        upDownButtonArrowColourId = 0x1005007,
        shadowColourId = 0x1005008
    };

    static constexpr int numNotes = 128;
    static constexpr int numPointers = 32;
    static constexpr int midiChannel = 1;
    static constexpr int timerMs = 50;
    static constexpr float defaultKeyWidth = 16.0f;
    static constexpr float defaultBlackLengthRatio = 0.7f;
    static constexpr float defaultBlackWidthRatio = 0.7f;
    static constexpr int scrollButtonWidth = 12;
    static constexpr float defaultLowestKey = 48.0f;
    static constexpr int keyMappingOctave = 6;
    static constexpr int middleCOctave = 3;
    static constexpr const char* computerKeys = "awsedftgyhujkolp;";
    // Drawing.
    static constexpr float shadowBand = 5.0f;
    static constexpr float labelFontHeight = 12.0f;
    static constexpr float labelWidthShare = 0.9f;
    static constexpr float labelHorizontalScale = 0.8f;
    static constexpr float blackInsetShare = 0.125f;
    static constexpr float blackLitLengthShare = 0.875f;
    static constexpr float arrowDownAlpha = 1.0f, arrowOverAlpha = 0.6f, arrowAlpha = 0.4f;

    // 128 bits of sounding notes, set and cleared by another thread.
    using NoteMask = std::array<std::atomic<std::uint64_t>, 2>;

    explicit QMKeyboard(juce::MidiKeyboardState& state);
    ~QMKeyboard() override;

    // --- geometry -------------------------------------------------------------------------------------
    // A key's extent along the keyboard from the start of octave 0, for a white key width.
    juce::Range<float> getKeyPosition(int note, float keyWidth) const;
    // The key's rectangle on screen.
    juce::Rectangle<float> getRectangleForKey(int note) const;
    // The note under a point and its positional velocity 0..1 (black keys first); -1 and 0 off the keys.
    int getNoteAndVelocityAt(juce::Point<float> position, float& velocity) const;
    static bool isBlackKey(int note) noexcept;
    float getBlackKeyLength() const noexcept { return (float)getHeight() * blackKeyLengthRatio; }

    void setLowestVisibleKey(float key);
    float getLowestVisibleKey() const noexcept { return lowestVisibleKey; }
    float getKeyWidth() const noexcept { return keyWidth; }
    juce::Button& getScrollDownButton() const noexcept;
    juce::Button& getScrollUpButton() const noexcept;

    // --- notes (message thread) -----------------------------------------------------------------------
    void setLatchMode(bool on);
    bool isLatchMode() const noexcept { return latchMode.load(std::memory_order_relaxed); }
    const std::vector<int>& getLatchedNotes() const noexcept { return latchedNotes; }
    // Every latched note, computer-held key and pointer-held key gets its note-off.
    void releaseAllNotes();
    // The host's sounding notes, drawn down beside the key state's; null draws only the key state.
    void setHostNotes(const NoteMask* mask) noexcept { hostNotes = mask; }
    bool isNoteDrawnDown(int note) const noexcept
    {
        return note >= 0 && note < numNotes && keysDrawnDown[(size_t)note];
    }
    // The MIDI velocity a positional velocity sends: never 0, which would be a note-off.
    static float noteOnVelocity(float velocity) noexcept;

    // --- juce::Component ------------------------------------------------------------------------------
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType) override {}
    void resized() override;
    void colourChanged() override;

    // --- juce::MidiKeyboardState::Listener (any thread) and QMSharedTimer ---------------------------------
    void handleNoteOn(juce::MidiKeyboardState*, int, int, float) override;
    void handleNoteOff(juce::MidiKeyboardState*, int, int, float) override;
    void timerCallback() override;

    // What a computer key reads as held; a test may stand in its own.
    std::function<bool(const juce::KeyPress&)> isKeyHeld = [](const juce::KeyPress& k)
    {
        return k.isCurrentlyDown();
    };

private:
    class UpDownButton;

    void updateNoteUnderMouse(juce::Point<float> position, bool isDown, int pointer);
    void updateLatchedNote(juce::Point<float> position, bool isDown, bool append);
    void noteOn(int note, float velocity);
    void noteOff(int note);
    void repaintNote(int note);
    bool isHeldByOtherPointer(int note, int pointer) const;
    bool isNoteOn(int note) const;
    void drawWhiteKey(juce::Graphics& g, int note, juce::Rectangle<float> area, bool down, bool over);
    void drawBlackKey(juce::Graphics& g, int note, juce::Rectangle<float> area, bool down, bool over);
    static int pointerIndex(const juce::MouseEvent& e) noexcept;

    juce::MidiKeyboardState& state;
    float blackKeyLengthRatio = defaultBlackLengthRatio;
    float blackKeyWidthRatio = defaultBlackWidthRatio;
    float xOffset = 0.0f;
    float keyWidth = defaultKeyWidth;
    int displayedChannelMask = 0xffff;
    float velocity = 1.0f;
    std::array<int, numPointers> overNotes{};
    std::array<int, numPointers> downNotes{};
    std::bitset<numNotes> computerHeld;
    std::bitset<numNotes> keysDrawnDown;
    std::atomic<bool> stateChanged{false};
    int rangeStart = 0, rangeEnd = numNotes - 1;
    float lowestVisibleKey = defaultLowestKey;
    bool canScroll = true;
    bool checkPointer = false;
    std::unique_ptr<UpDownButton> scrollDown, scrollUp;
    std::vector<juce::KeyPress> keyPresses;
    std::vector<int> keyPressNotes;
    bool latchedByDrag = false;
    std::atomic<bool> latchMode{false};
    std::vector<int> latchedNotes;
    const NoteMask* hostNotes = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMKeyboard)
};
