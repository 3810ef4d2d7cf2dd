/*
 * Passes notes both ways between an on-screen keyboard and the audio thread. A key going down or
 * up in keyboardState calls handleNoteOn or handleNoteOff, and push packs the message into the
 * queue. mergeNotes then marks the host's notes in hostNotes and drains the queue into the block's
 * MIDI. Latch and release requests wait in two atomics until applyRequests takes them on a timer
 * tick.
 */
#include "gui/QMKeyboardManager.h"

namespace
{
struct KeyColour
{
    int id;
    // The top byte is alpha, so 0xff at the front makes a colour opaque.
    juce::uint32 argb;
};

constexpr KeyColour keyColours[] = {
    {QMKeyboard::whiteNoteColourId, 0xffffffff},
    {QMKeyboard::blackNoteColourId, 0xff000000},
    {QMKeyboard::keySeparatorLineColourId, 0xff000000},
    {QMKeyboard::mouseOverKeyOverlayColourId, 0xffd3d3d3},
    {QMKeyboard::keyDownOverlayColourId, 0xff808080},
    {QMKeyboard::textLabelColourId, 0xff000000},
    {QMKeyboard::upDownButtonArrowColourId, 0xff000000},
};
} // namespace

QMKeyboardManager::QMKeyboardManager()
{
    keyboard = std::make_unique<QMKeyboard>(keyboardState);
    addAndMakeVisible(*keyboard);
    for (const auto& c : keyColours)
        keyboard->setColour(c.id, juce::Colour(c.argb));
    keyboard->setHostNotes(&hostNotes);
    merged.ensureSize(mergedMidiBytes);
    keyboardState.addListener(this);
    startTimer(timerMs);
}

QMKeyboardManager::~QMKeyboardManager()
{
    // A timer tick reaches the keyboard through applyRequests, so the ticks stop before it is
    // destroyed.
    stopTimer();
    keyboardState.removeListener(this);
    // hostNotes is declared after keyboard, so member destruction would end it first. Resetting
    // the keyboard here destroys it while the mask it was given by address still exists.
    keyboard.reset();
}

void QMKeyboardManager::resized()
{
    keyboard->setBounds(getLocalBounds().reduced(keyboardInset));
}

void QMKeyboardManager::setLatchMode(bool on)
{
    keyboard->setLatchMode(on);
}

void QMKeyboardManager::releaseAllNotes()
{
    keyboard->releaseAllNotes();
}

// A latch request that is still waiting survives the reset, and a later applyRequests carries it
// out.
void QMKeyboardManager::resetState()
{
    keyboard->releaseAllNotes();
    keyboardState.reset();
    // The note-offs just queued go too: the audio side starts from silence.
    fifo.reset();
    for (auto& word : hostNotes)
        word.store(0, std::memory_order_relaxed);
    releaseRequested.store(false, std::memory_order_relaxed);
    keyboard->repaint();
}

void QMKeyboardManager::requestLatchMode(bool on) noexcept
{
    if (on != isLatchMode())
        requestedLatch.store(on ? 1 : 0, std::memory_order_release);
}

void QMKeyboardManager::applyRequests()
{
    // exchange reads and clears the request in one step, so a request that arrives just after it
    // stays for the next tick. A separate load and store could erase it.
    const int latch = requestedLatch.exchange(-1, std::memory_order_acq_rel);
    if (latch >= 0)
        setLatchMode(latch != 0);
    if (releaseRequested.exchange(false, std::memory_order_acq_rel))
        releaseAllNotes();
}

// --- notes to the audio thread -------------------------------------------------------------------------

void QMKeyboardManager::handleNoteOn(juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    push(juce::MidiMessage::noteOn(channel, note, velocity));
}

void QMKeyboardManager::handleNoteOff(juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    push(juce::MidiMessage::noteOff(channel, note, velocity));
}

// Three bytes hold a whole note message, because the channel sits in the low half of the status
// byte.
void QMKeyboardManager::push(const juce::MidiMessage& message) noexcept
{
    const auto* bytes = message.getRawData();
    if (message.getRawDataSize() < 3)
        return;
    // A full queue drops the note: the audio side stopped taking them.
    const auto scope = fifo.write(1);
    // The slot is published when scope is destroyed, so the bytes must be stored while scope is
    // still alive.
    if (scope.blockSize1 > 0)
        events[(size_t)scope.startIndex1] = {bytes[0], bytes[1], bytes[2]};
}

void QMKeyboardManager::takePendingNotes(juce::MidiBuffer& target) noexcept
{
    const int ready = fifo.getNumReady();
    if (ready <= 0)
        return;
    // The ready events may wrap round the end of the array: four events from slot 510 come as 510
    // and 511, then 0 and 1. Adding the first block before the second keeps them in playing order.
    const auto scope = fifo.read(ready);
    auto add = [&target, this](int start, int count)
    {
        for (int i = start; i < start + count; ++i)
        {
            const auto& e = events[(size_t)i];
            const std::uint8_t bytes[3] = {e.status, e.note, e.velocity};
            target.addEvent(bytes, 3, 0);
        }
    };
    add(scope.startIndex1, scope.blockSize1);
    add(scope.startIndex2, scope.blockSize2);
}

// The result is either hostMidi itself or merged, so use it before the next call, which may refill
// merged.
const juce::MidiBuffer& QMKeyboardManager::mergeNotes(const juce::MidiBuffer& hostMidi) noexcept
{
    followHostNotes(hostMidi);
    if (!hasPendingNotes())
        return hostMidi;
    merged.clear();
    merged.addEvents(hostMidi, 0, -1, 0);
    takePendingNotes(merged);
    return merged;
}

// --- host notes to the keys ----------------------------------------------------------------------------

void QMKeyboardManager::setHostNote(int note, bool on) noexcept
{
    if (note < 0 || note >= numNotes)
        return;
    auto& word = hostNotes[(size_t)(note >> 6)];
    // The note number splits into a word and a bit: note 60 is word 0, bit 60, and note 100 is
    // word 1, bit 36. The atomic or/and changes that bit without disturbing its neighbours.
    const std::uint64_t bit = std::uint64_t(1) << (note & 63);
    if (on)
        word.fetch_or(bit, std::memory_order_relaxed);
    else
        word.fetch_and(~bit, std::memory_order_relaxed);
}

void QMKeyboardManager::followHostNotes(const juce::MidiBuffer& midi) noexcept
{
    for (const auto metadata : midi)
    {
        const auto* data = metadata.data;
        if (metadata.numBytes < 3)
            continue;
        // Masking drops the channel, so 0x93 counts as 0x90. A note-on with velocity 0 is a
        // note-off in MIDI, and controllers 120 and 123 silence everything, so they clear the
        // whole mask.
        const int kind = data[0] & 0xf0;
        if (kind == 0x90 && data[2] > 0)
            setHostNote(data[1], true);
        else if (kind == 0x80 || kind == 0x90)
            setHostNote(data[1], false);
        else if (kind == 0xb0 && (data[1] == 123 || data[1] == 120))
            for (auto& word : hostNotes)
                word.store(0, std::memory_order_relaxed);
    }
}

bool QMKeyboardManager::isHostNoteOn(int note) const noexcept
{
    if (note < 0 || note >= numNotes)
        return false;
    return ((hostNotes[(size_t)(note >> 6)].load(std::memory_order_relaxed) >> (note & 63)) & 1u) != 0;
}
