/*
 * Turns pointer positions and computer keys into notes on a shared MidiKeyboardState, and paints
 * from a cached copy of which keys sound. Input handlers don't mark a key as down themselves: they
 * change the state, its callbacks raise an atomic flag, and the timer compares isNoteOn with
 * keysDrawnDown and repaints the keys that differ. For geometry, resized turns the lowest visible
 * key into xOffset, and hit testing and painting share the rectangles that getRectangleForKey
 * derives from it. Pointer, latch and computer-key holds are tracked apart, and releaseAllNotes
 * empties all three.
 */
#include "gui/QMKeyboard.h"

#include <algorithm>
#include <cmath>

namespace
{
// Semitone offsets from C. The two tables together cover the twelve notes once each.
constexpr int blackNotes[] = {1, 3, 6, 8, 10};
constexpr int whiteNotes[] = {0, 2, 4, 5, 7, 9, 11};
constexpr float arrowInset = 2.0f;

// A key's place in its octave, in white key widths, for a black key width ratio.
float notePosition(int n, float r) noexcept
{
    // Black keys sit unevenly across the line between their white neighbours. At r = 0.7, note 1
    // starts at 1 - 0.42 = 0.58 and ends at 1.28, so 60% of it lies left of the line at 1.
    const float p[12] = {0.0f, 1.0f - 0.6f * r, 1.0f, 2.0f - 0.4f * r, 2.0f, 3.0f, 4.0f - 0.7f * r,
                         4.0f, 5.0f - 0.5f * r, 5.0f, 6.0f - 0.3f * r, 6.0f};
    return p[n];
}
} // namespace

// An octave scroll button: one octave down (-1) or up (+1) from the lowest visible key.
class QMKeyboard::UpDownButton : public juce::Button
{
public:
    UpDownButton(QMKeyboard& o, int d) : juce::Button({}), owner(o), delta(d) {}

    void clicked() override
    {
        const int lowest = (int)owner.getLowestVisibleKey();
        // Going down subtracts one first, so a C steps to the C below: 48 gives 12 * (47 / 12) =
        // 36, while 50 gives 48. Going up, both give 60. setLowestVisibleKey clamps results beyond
        // the range.
        owner.setLowestVisibleKey((float)(delta < 0 ? 12 * ((lowest - 1) / 12) : 12 * (lowest / 12 + 1)));
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        const auto area = getLocalBounds().toFloat();
        g.setColour(owner.findColour(upDownButtonBackgroundColourId));
        g.fillRect(area);
        const float alpha = down ? arrowDownAlpha : (highlighted ? arrowOverAlpha : arrowAlpha);
        juce::Path arrow;
        // A unit triangle pointing right; the down button turns it half a circle about its centre
        // to point left.
        arrow.addTriangle(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
        if (delta < 0)
            arrow.applyTransform(juce::AffineTransform::rotation(juce::MathConstants<float>::pi, 0.5f, 0.5f));
        g.setColour(owner.findColour(upDownButtonArrowColourId).withAlpha(alpha));
        const auto inside = area.reduced(arrowInset);
        if (!inside.isEmpty())
            g.fillPath(arrow, arrow.getTransformToScaleToFit(inside, true));
    }

private:
    QMKeyboard& owner;
    const int delta;
};

QMKeyboard::QMKeyboard(juce::MidiKeyboardState& s) : state(s)
{
    scrollDown = std::make_unique<UpDownButton>(*this, -1);
    scrollUp = std::make_unique<UpDownButton>(*this, 1);
    // Added without being made visible; resized decides when each button shows.
    addChildComponent(*scrollDown);
    addChildComponent(*scrollUp);

    const juce::String keys(computerKeys);
    for (int i = 0; i < keys.length(); ++i)
    {
        // A character's place in the string is its semitone offset, so 'a' is 0 and 'k' is 12, an
        // octave higher.
        keyPresses.emplace_back(keys[i], 0, 0);
        keyPressNotes.push_back(i);
    }
    // -1 stands for no note, as 0 is a real key.
    overNotes.fill(-1);
    downNotes.fill(-1);
    colourChanged();
    setWantsKeyboardFocus(true);
    state.addListener(this);
    startTimer(timerMs);
}

QMKeyboard::~QMKeyboard()
{
    // The state calls this object through a raw pointer, possibly from another thread, so it must
    // be told to stop before the members go. The state has to outlive the keyboard.
    state.removeListener(this);
    stopTimer();
}

juce::Button& QMKeyboard::getScrollDownButton() const noexcept
{
    return *scrollDown;
}

juce::Button& QMKeyboard::getScrollUpButton() const noexcept
{
    return *scrollUp;
}

// --- geometry ------------------------------------------------------------------------------------------

bool QMKeyboard::isBlackKey(int note) noexcept
{
    return juce::MidiMessage::isMidiNoteBlack(note);
}

juce::Range<float> QMKeyboard::getKeyPosition(int note, float width) const
{
    // The second modulo keeps n within 0..11 for negative notes too: -1 gives n = 11 in octave -1.
    const int n = ((note % 12) + 12) % 12;
    const int octave = (note - n) / 12;
    const float start = (float)octave * 7.0f * width + notePosition(n, blackKeyWidthRatio) * width;
    return {start, start + (isBlackKey(note) ? blackKeyWidthRatio * width : width)};
}

juce::Rectangle<float> QMKeyboard::getRectangleForKey(int note) const
{
    // Shifts the key so that the lowest visible one starts at x = 0. Key 48 lies 4 * 7 * 16 = 448
    // from the start of the range, and an xOffset of 448 cancels that.
    const auto p = getKeyPosition(note, keyWidth) - getKeyPosition(rangeStart, keyWidth).getStart() - xOffset;
    const float length = isBlackKey(note) ? getBlackKeyLength() : (float)getHeight();
    return {p.getStart(), 0.0f, p.getLength(), length};
}

int QMKeyboard::getNoteAndVelocityAt(juce::Point<float> position, float& v) const
{
    v = 0.0f;
    if (!getLocalBounds().toFloat().contains(position))
        return -1;
    // The loops below go by whole octaves and so reach past the range, such as to 128..131 in the
    // top octave; those notes are turned away here.
    auto keyHolds = [this, position](int note)
    {
        return note >= rangeStart && note <= rangeEnd &&
               getRectangleForKey(note).getHorizontalRange().contains(position.x);
    };
    // Black keys lie over the white ones, so they are tried first, down to their own length. Each
    // kind scales velocity by its own length: at height 100, y = 35 gives 0.5 on a black key (35 /
    // 70) and 0.35 on a white one.
    const float blackLength = getBlackKeyLength();
    if (position.y < blackLength)
        for (int octave = 12 * (rangeStart / 12); octave <= rangeEnd; octave += 12)
            for (int n : blackNotes)
                if (keyHolds(octave + n))
                {
                    v = juce::jmax(0.0f, position.y / blackLength);
                    return octave + n;
                }
    for (int octave = 12 * (rangeStart / 12); octave <= rangeEnd; octave += 12)
        for (int n : whiteNotes)
            if (keyHolds(octave + n))
            {
                v = juce::jmax(0.0f, position.y / (float)juce::jmax(1, getHeight()));
                return octave + n;
            }
    return -1;
}

void QMKeyboard::setLowestVisibleKey(float key)
{
    // NaN would slip through the clamp, and converting it to int below is undefined, so non-finite
    // values become the start of the range first.
    const float k =
        juce::jlimit((float)rangeStart, (float)rangeEnd, std::isfinite(key) ? key : (float)rangeStart);
    if (k == lowestVisibleKey)
        return;
    // Listeners hear about whole-key moves only. The fraction is still stored, so small wheel
    // steps add up over several calls.
    const bool changed = (int)k != (int)lowestVisibleKey;
    lowestVisibleKey = k;
    if (changed)
        sendChangeMessage();
    resized();
}

void QMKeyboard::resized()
{
    const int w = getWidth();
    if (w <= 0 || getHeight() <= 0)
        return;
    auto keyStart = [this](int note)
    {
        return getKeyPosition(note, keyWidth).getStart() - getKeyPosition(rangeStart, keyWidth).getStart();
    };
    const float endOfLastKey = keyStart(rangeEnd) + getKeyPosition(rangeEnd, keyWidth).getLength();

    // All keys fit, so there is nothing to scroll. The full range is 75 white keys of 16, or 1200
    // pixels.
    if ((int)lowestVisibleKey != rangeStart && endOfLastKey <= (float)w)
    {
        lowestVisibleKey = (float)rangeStart;
        sendChangeMessage();
    }
    // Scrolled too far: pull back so the last key ends at the right edge.
    int lastStart = rangeStart;
    // Finds the first key from which the rest fits. At a width of 640 that is the first one
    // starting at 560 or later: key 60, after 35 white keys.
    while (lastStart < rangeEnd && keyStart(lastStart) < endOfLastKey - (float)w)
        ++lastStart;
    if ((int)lowestVisibleKey > lastStart)
    {
        lowestVisibleKey = (float)lastStart;
        sendChangeMessage();
    }
    // Only the whole part of the lowest key counts here, so the view snaps to the start of a key.
    xOffset = keyStart((int)lowestVisibleKey);

    // Half the width at most, so the two buttons don't overlap on a very narrow keyboard.
    const int buttonWidth = juce::jmin(scrollButtonWidth, w / 2);
    auto r = getLocalBounds();
    scrollDown->setBounds(r.removeFromLeft(buttonWidth));
    scrollUp->setBounds(r.removeFromRight(buttonWidth));
    scrollDown->setVisible(canScroll && lowestVisibleKey > (float)rangeStart);
    scrollUp->setVisible(canScroll && keyStart(rangeEnd) - xOffset > (float)w);
    repaint();
}

// --- notes ---------------------------------------------------------------------------------------------

float QMKeyboard::noteOnVelocity(float v) noexcept
{
    // One MIDI step, so a click at the very top edge of a key still sounds. A non-finite velocity
    // plays at full strength.
    const float smallest = 1.0f / 127.0f;
    return std::isfinite(v) ? juce::jlimit(smallest, 1.0f, v) : 1.0f;
}

void QMKeyboard::noteOn(int note, float v)
{
    if (note >= 0 && note < numNotes)
        state.noteOn(midiChannel, note, noteOnVelocity(v));
}

void QMKeyboard::noteOff(int note)
{
    if (note >= 0 && note < numNotes)
        state.noteOff(midiChannel, note, 0.0f);
}

void QMKeyboard::repaintNote(int note)
{
    // This also drops -1, so callers can pass the result of a hit test unchecked.
    if (note >= rangeStart && note <= rangeEnd)
        repaint(getRectangleForKey(note).getSmallestIntegerContainer());
}

bool QMKeyboard::isHeldByOtherPointer(int note, int pointer) const
{
    for (int i = 0; i < numPointers; ++i)
        if (i != pointer && downNotes[(size_t)i] == note)
            return true;
    return false;
}

int QMKeyboard::pointerIndex(const juce::MouseEvent& e) noexcept
{
    // Indices past the last slot share it: a source with index 40 uses slot 31.
    return juce::jlimit(0, numPointers - 1, e.source.getIndex());
}

// Compares the pointer's present place and button with what its two slots remember, and sends only
// the difference. Repeated calls with nothing changed send nothing, and moving within a held key
// neither retriggers it nor changes its velocity.
void QMKeyboard::updateNoteUnderMouse(juce::Point<float> position, bool isDown, int pointer)
{
    float positional = 0.0f;
    const int newNote = getNoteAndVelocityAt(position, positional);
    auto& over = overNotes[(size_t)pointer];
    auto& down = downNotes[(size_t)pointer];
    if (newNote != over)
    {
        repaintNote(over);
        repaintNote(newNote);
        over = newNote;
    }
    if (isDown)
    {
        if (newNote == down)
            return;
        // Sliding to another key, or off the keys, ends the old note before the next one starts,
        // so one pointer holds one note at a time.
        if (down >= 0)
        {
            const int old = down;
            down = -1;
            if (!isHeldByOtherPointer(old, pointer))
                noteOff(old);
        }
        // A key that another pointer holds is neither restarted nor recorded here, so a note has
        // one owning pointer, whose release ends it. Once that owner lets go, the next drag event
        // of this pointer can start the note.
        if (newNote >= 0 && !isHeldByOtherPointer(newNote, pointer))
        {
            noteOn(newNote, velocity * positional);
            down = newNote;
        }
    }
    else if (down >= 0)
    {
        const int old = down;
        down = -1;
        if (!isHeldByOtherPointer(old, pointer))
            noteOff(old);
    }
}

// A press only sounds the key; the release decides whether it stays. On the first click of key 60
// the release finds it unlisted, adds it and lets it ring. On the second, the release finds it,
// removes it and sends the note-off. After a drag, latchedByDrag makes the release keep the key it
// ends on and clears the flag.
void QMKeyboard::updateLatchedNote(juce::Point<float> position, bool isDown, bool append)
{
    float positional = 0.0f;
    const int note = getNoteAndVelocityAt(position, positional);
    if (note < 0)
        return;
    if (isDown)
    {
        if (append)
            latchedNotes.push_back(note);
        noteOn(note, velocity * positional);
    }
    else
    {
        const bool latched = std::find(latchedNotes.begin(), latchedNotes.end(), note) != latchedNotes.end();
        if (!latched)
        {
            latchedNotes.push_back(note);
            latchedByDrag = false;
        }
        else if (!latchedByDrag)
        {
            // A drag appends its key on every event, so the list may hold it many times. All
            // copies must go, or the key would still count as latched.
            latchedNotes.erase(std::remove(latchedNotes.begin(), latchedNotes.end(), note),
                               latchedNotes.end());
            noteOff(note);
        }
        else
            latchedByDrag = false;
    }
    repaintNote(note);
}

void QMKeyboard::setLatchMode(bool on)
{
    if (on == isLatchMode())
        return;
    latchMode.store(on, std::memory_order_relaxed);
    // Once latch mode is off, a mouse release no longer looks at the latched list, so those notes
    // would ring on if they were not ended here.
    if (!on)
        releaseAllNotes();
    repaint();
}

void QMKeyboard::releaseAllNotes()
{
    // A note listed twice gets a second note-off, which MidiKeyboardState ignores because the note
    // is already off.
    for (int note : latchedNotes)
    {
        noteOff(note);
        repaintNote(note);
    }
    latchedNotes.clear();
    if (computerHeld.any())
    {
        for (int note = numNotes - 1; note >= 0; --note)
            if (computerHeld[(size_t)note])
                noteOff(note);
        computerHeld.reset();
    }
    for (int i = numPointers; --i >= 0;)
    {
        if (downNotes[(size_t)i] >= 0)
        {
            noteOff(downNotes[(size_t)i]);
            downNotes[(size_t)i] = -1;
        }
        overNotes[(size_t)i] = -1;
    }
}

// --- mouse and keys ------------------------------------------------------------------------------------

void QMKeyboard::mouseMove(const juce::MouseEvent& e)
{
    if (!isLatchMode())
        updateNoteUnderMouse(e.position, false, pointerIndex(e));
    // Moves report the pointer themselves, so the timer need not poll it.
    checkPointer = false;
}

void QMKeyboard::mouseEnter(const juce::MouseEvent& e)
{
    if (!isLatchMode())
        updateNoteUnderMouse(e.position, false, pointerIndex(e));
}

void QMKeyboard::mouseExit(const juce::MouseEvent& e)
{
    if (!isLatchMode())
        updateNoteUnderMouse(e.position, false, pointerIndex(e));
}

void QMKeyboard::mouseDown(const juce::MouseEvent& e)
{
    float positional = 0.0f;
    // A press off the keys starts nothing and leaves the timer's polling as it was.
    if (getNoteAndVelocityAt(e.position, positional) < 0)
        return;
    if (isLatchMode())
        updateLatchedNote(e.position, true, false);
    else
        updateNoteUnderMouse(e.position, true, pointerIndex(e));
    checkPointer = true;
}

void QMKeyboard::mouseDrag(const juce::MouseEvent& e)
{
    if (isLatchMode())
    {
        // Set before the update, so that the release ending this drag keeps its key instead of
        // toggling it off.
        latchedByDrag = true;
        updateLatchedNote(e.position, true, true);
        return;
    }
    updateNoteUnderMouse(e.position, true, pointerIndex(e));
}

void QMKeyboard::mouseUp(const juce::MouseEvent& e)
{
    if (isLatchMode())
        updateLatchedNote(e.position, false, false);
    else
        updateNoteUnderMouse(e.position, false, pointerIndex(e));
    checkPointer = false;
}

void QMKeyboard::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // A horizontal turn wins over a vertical one. The result counts in keys: a deltaY of 0.1 gives
    // an amount of -0.1 and moves the lowest key up by 1.6, from 48 to 49.6.
    const float amount = wheel.deltaX != 0.0f ? wheel.deltaX : -wheel.deltaY;
    setLowestVisibleKey(lowestVisibleKey - amount * keyWidth);
}

bool QMKeyboard::keyPressed(const juce::KeyPress& key)
{
    // Only claims the mapped keys, so they are not passed on to parent components; keyStateChanged
    // plays the notes.
    for (const auto& k : keyPresses)
        if (k == key)
            return true;
    return false;
}

// The callback doesn't say which key changed, so each mapped key is polled. computerHeld tells a
// new press from one already sounding, which keeps auto-repeat from retriggering, and the result
// is true only if a note started or ended.
bool QMKeyboard::keyStateChanged(bool)
{
    bool used = false;
    for (size_t i = keyPresses.size(); i-- > 0;)
    {
        // The mapped keys span notes 72 ('a') to 88 (';').
        const int note = 12 * keyMappingOctave + keyPressNotes[i];
        if (note < 0 || note >= numNotes)
            continue;
        const auto& key = keyPresses[i];
        // The mapped keys carry no modifiers, so pressing Ctrl while holding 'a' ends its note.
        // Mouse buttons share the same flags and are masked out, so a click doesn't cut off notes
        // held on the computer keys.
        const bool modifiersMatch =
            juce::ModifierKeys::currentModifiers.withoutMouseButtons().getRawFlags() ==
            key.getModifiers().getRawFlags();
        if (isKeyHeld(key) && modifiersMatch)
        {
            if (!computerHeld[(size_t)note])
            {
                computerHeld.set((size_t)note);
                noteOn(note, velocity);
                used = true;
            }
        }
        else if (computerHeld[(size_t)note])
        {
            computerHeld.reset((size_t)note);
            noteOff(note);
            used = true;
        }
    }
    return used;
}

// --- state ---------------------------------------------------------------------------------------------

void QMKeyboard::handleNoteOn(juce::MidiKeyboardState*, int, int, float)
{
    // This may run on whichever thread feeds the state, where components must not be touched, so
    // it leaves the repainting to the timer.
    stateChanged.store(true, std::memory_order_relaxed);
}

void QMKeyboard::handleNoteOff(juce::MidiKeyboardState*, int, int, float)
{
    stateChanged.store(true, std::memory_order_relaxed);
}

bool QMKeyboard::isNoteOn(int note) const
{
    if (state.isNoteOnForChannels(displayedChannelMask, note))
        return true;
    if (hostNotes == nullptr)
        return false;
    // Each word holds 64 notes: note 70 is bit 6 of word 1. Relaxed order is enough, as the bits
    // guard no other data.
    const auto word = (*hostNotes)[(size_t)(note >> 6)].load(std::memory_order_relaxed);
    return ((word >> (note & 63)) & 1u) != 0;
}

void QMKeyboard::timerCallback()
{
    // The host's notes change without telling the state, so every check compares them all.
    const bool fromState = stateChanged.exchange(false, std::memory_order_relaxed);
    // The flag was cleared before this loop, so a note arriving meanwhile raises it again and is
    // caught at the next tick.
    if (fromState || hostNotes != nullptr)
        for (int note = rangeStart; note <= rangeEnd; ++note)
        {
            const bool on = isNoteOn(note);
            if (on != keysDrawnDown[(size_t)note])
            {
                keysDrawnDown.set((size_t)note, on);
                repaintNote(note);
            }
        }

    // While a press is being watched the pointer is polled, because scrolling can bring another
    // key under a pointer that stays still and sends no event.
    if (!checkPointer)
        return;
    for (auto& source : juce::Desktop::getInstance().getMouseSources())
    {
        auto* under = source.getComponentUnderMouse();
        // Skips pointers that are over neither the keyboard nor one of its children.
        if (under != this && (under == nullptr || !isParentOf(under)))
            continue;
        const auto position = getLocalPoint(nullptr, source.getScreenPosition());
        const bool down = source.getCurrentModifiers().isAnyMouseButtonDown();
        if (isLatchMode())
            updateLatchedNote(position, down, false);
        else
            updateNoteUnderMouse(position, down, juce::jlimit(0, numPointers - 1, source.getIndex()));
    }
}

// --- drawing -------------------------------------------------------------------------------------------

void QMKeyboard::colourChanged()
{
    // An opaque component is painted without what lies behind it, which holds only if the white
    // fill in paint covers everything. The flag must follow the colour.
    setOpaque(findColour(whiteNoteColourId).isOpaque());
    repaint();
}

void QMKeyboard::drawWhiteKey(juce::Graphics& g, int note, juce::Rectangle<float> area, bool down, bool over)
{
    // paint has already filled the white background, so an idle key starts transparent and adds
    // only its lines and label.
    auto c = juce::Colours::transparentWhite;
    if (down)
        c = findColour(keyDownOverlayColourId);
    if (over)
        c = c.overlaidWith(findColour(mouseOverKeyOverlayColourId));
    g.setColour(c);
    g.fillRect(area);

    // Only the C keys are labelled; note 60 reads C3.
    if (note % 12 == 0)
    {
        const auto text = juce::MidiMessage::getMidiNoteName(note, true, true, middleCOctave);
        // At the default key width of 16 the share is 14.4, so the cap of 12 applies; a key 10
        // wide would get 9.
        const float fontHeight = juce::jmin(labelFontHeight, keyWidth * labelWidthShare);
        g.setColour(findColour(textLabelColourId));
        g.setFont(juce::Font(fontHeight).withHorizontalScale(labelHorizontalScale));
        g.drawText(text, area.withTrimmedLeft(1.0f).withTrimmedBottom(2.0f),
                   juce::Justification::centredBottom, false);
    }
    g.setColour(findColour(keySeparatorLineColourId));
    // Each key draws its left edge, which also closes the key before it. The last key has no
    // neighbour and adds its own right edge.
    g.fillRect(area.withWidth(1.0f));
    if (note == rangeEnd)
        g.fillRect(area.withX(area.getRight() - 1.0f).withWidth(1.0f));
}

void QMKeyboard::drawBlackKey(juce::Graphics& g, int, juce::Rectangle<float> area, bool down, bool over)
{
    auto c = findColour(blackNoteColourId);
    if (down)
        c = c.overlaidWith(findColour(keyDownOverlayColourId));
    if (over)
        c = c.overlaidWith(findColour(mouseOverKeyOverlayColourId));
    g.setColour(c);
    g.fillRect(area);
    // A pressed key gets an outline in the plain black-key colour and loses its lit strip, so it
    // looks pushed in.
    if (down)
    {
        g.setColour(findColour(blackNoteColourId));
        g.drawRect(area);
        return;
    }
    g.setColour(c.brighter());
    // At the default width of 11.2 the inset is 1.4, leaving a lit strip 8.4 wide.
    const float inset = area.getWidth() * blackInsetShare;
    g.fillRect(area.getX() + inset, area.getY(), area.getWidth() - 2.0f * inset,
               area.getHeight() * blackLitLengthShare);
}

void QMKeyboard::paint(juce::Graphics& g)
{
    g.fillAll(findColour(whiteNoteColourId));
    const float width = (float)getWidth();
    const float height = (float)getHeight();

    using DrawKey = void (QMKeyboard::*)(juce::Graphics&, int, juce::Rectangle<float>, bool, bool);
    // The offsets are a generic parameter because the two tables differ in length and so in type.
    auto drawKeys = [&](const auto& offsets, DrawKey drawKey)
    {
        for (int octave = 12 * (rangeStart / 12); octave <= rangeEnd; octave += 12)
            for (int n : offsets)
            {
                const int note = octave + n;
                if (note < rangeStart || note > rangeEnd)
                    continue;
                const auto area = getRectangleForKey(note);
                // Keys scrolled out of view are skipped.
                if (area.getRight() < 0.0f || area.getX() > width)
                    continue;
                const bool over = std::find(overNotes.begin(), overNotes.end(), note) != overNotes.end();
                (this->*drawKey)(g, note, area, keysDrawnDown[(size_t)note], over);
            }
    };

    // The order matters: the shadow falls on the white keys only, and the black keys come last
    // because they overlap their neighbours.
    drawKeys(whiteNotes, &QMKeyboard::drawWhiteKey);
    const auto shadow = findColour(shadowColourId);
    if (!shadow.isTransparent())
    {
        // Fades to the same colour at zero alpha, so the hue stays constant down the band.
        g.setGradientFill(
            juce::ColourGradient(shadow, 0.0f, 0.0f, shadow.withAlpha(0.0f), 0.0f, shadowBand, false));
        g.fillRect(0.0f, 0.0f, width, shadowBand);
    }
    g.setColour(findColour(keySeparatorLineColourId));
    g.fillRect(0.0f, height - 1.0f, width, 1.0f);
    drawKeys(blackNotes, &QMKeyboard::drawBlackKey);
}
