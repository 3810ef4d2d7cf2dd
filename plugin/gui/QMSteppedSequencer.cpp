/*
 * Moves playheads round a ring of 16 steps, each inside its own window. advance and advanceFrom
 * both go through move(), which loads the atomics, works on local copies and stores the result;
 * the resets go through restart(). The setters bring values into range but leave the playhead
 * where it is, and the next move() takes it back into a changed window.
 */
#include "gui/QMSteppedSequencer.h"

QMSteppedSequencer::QMSteppedSequencer() = default;
QMSteppedSequencer::~QMSteppedSequencer() = default;

int QMSteppedSequencer::lastStep(int start, int length) noexcept
{
    // The window may cross the ring's end: start 14 and length 4 give wrap(18) - 1 = 1. When it
    // ends exactly at the edge, as with start 0 and length 16, the result is -1 and stands for
    // step 15.
    const int end = wrap(start + length) - 1;
    return end < 0 ? numSteps - 1 : end;
}

void QMSteppedSequencer::move(Playhead& playhead, bool turning) noexcept
{
    const int type = getMovementType();
    const int start = wrap(playhead.start.load(std::memory_order_relaxed));
    const int length = juce::jlimit(1, numSteps, playhead.length.load(std::memory_order_relaxed));
    const bool pingPong = type == pingPong1 || type == pingPong2;
    int step = playhead.current.load(std::memory_order_relaxed);
    bool forwards = playhead.forward.load(std::memory_order_relaxed);

    // Only Ping Pong 1 uses the second pass. On steps 0 to 3 it plays 0 1 2 3 2 1 0 1, while Ping
    // Pong 2 stays on each end for one more move: 0 1 2 3 3 2 1 0 0.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (length == 1)
        {
            step = start;
            break;
        }
        // Any step of the window can come up, the current one included. With start 14 and length
        // 4, a remainder of 3 gives wrap(17) = 1.
        if (type == random)
        {
            // The high bits: a congruential generator's low bits repeat with short periods.
            step = wrap((int)((randomSteps() >> 16) % (std::uint32_t)length) + start);
            break;
        }
        int d = type == reverse ? -1 : 1;
        if (pingPong && !forwards)
            d = -1;
        const int fromStart = wrap(step - start);
        // In a window of all 16 steps the test below never finds a step outside, so the turn is
        // detected before wrapping: from offset 15 going forwards, 15 + 1 exceeds 15.
        const bool edgeTurn =
            pingPong && !turning && length == numSteps && (fromStart + d < 0 || fromStart + d > numSteps - 1);
        step = wrap(step + d);
        if (wrap(step - start) < length && !edgeTurn)
            break;
        if (type == reverse)
            step = lastStep(start, length);
        else if (pingPong)
        {
            const bool wasForward = forwards;
            forwards = !forwards;
            // The turn lands on the end just reached, not on the opposite one.
            step = wasForward ? lastStep(start, length) : start;
            // Ping Pong 1 moves on at once, so each end plays once.
            if (type == pingPong1 && !turning)
            {
                turning = true;
                continue;
            }
        }
        else
            step = start;
        break;
    }

    // Stored after the passes, so a reader does not see the end step that Ping Pong 1 only passes
    // through.
    playhead.forward.store(forwards, std::memory_order_relaxed);
    playhead.current.store(wrap(step), std::memory_order_relaxed);
}

void QMSteppedSequencer::advance(bool turning)
{
    move(mono, turning);
    requestRepaint();
}

void QMSteppedSequencer::advanceFrom(int voice, bool turning)
{
    // slot() clamps the index: voice 20 moves the playhead of voice 15, and a negative one that of
    // voice 0.
    move(voices[slot(voice)], turning);
    requestRepaint();
}

void QMSteppedSequencer::restart(Playhead& playhead) noexcept
{
    playhead.forward.store(true, std::memory_order_relaxed);
    const int start = wrap(playhead.start.load(std::memory_order_relaxed));
    const int length = juce::jlimit(1, numSteps, playhead.length.load(std::memory_order_relaxed));
    playhead.current.store(getMovementType() == reverse ? lastStep(start, length) : start,
                           std::memory_order_relaxed);
}

void QMSteppedSequencer::reset()
{
    restart(mono);
    requestRepaint();
}

void QMSteppedSequencer::resetVoice(int voice)
{
    restart(voices[slot(voice)]);
    requestRepaint();
}

void QMSteppedSequencer::setMovementType(int type)
{
    // The type goes first, because restart() reads it to choose between the window's start and its
    // last step.
    storeMovementType(type);
    reset();
    for (int v = 0; v < numVoices; ++v)
        restart(voices[(size_t)v]);
}

void QMSteppedSequencer::setStart(int step)
{
    step = wrap(step);
    // exchange returns the old value, so setting the same start again asks for no repaint.
    if (mono.start.exchange(step, std::memory_order_relaxed) != step)
        requestRepaint();
}

void QMSteppedSequencer::setLength(int steps)
{
    steps = juce::jlimit(1, numSteps, steps);
    if (mono.length.exchange(steps, std::memory_order_relaxed) != steps)
        requestRepaint();
}

void QMSteppedSequencer::setVoiceStart(int step, int voice)
{
    // Unlike the mono setters, the voice setters request no repaint.
    voices[slot(voice)].start.store(wrap(step), std::memory_order_relaxed);
}

void QMSteppedSequencer::setVoiceLength(int steps, int voice)
{
    voices[slot(voice)].length.store(juce::jlimit(1, numSteps, steps), std::memory_order_relaxed);
}

int QMSteppedSequencer::windowEnd() const noexcept
{
    // This is the step after the window's last one; for a full window it equals the start.
    return wrap(getStart() + getLength());
}

int QMSteppedSequencer::voiceWindowEnd(int voice) const noexcept
{
    return wrap(getVoiceStart(voice) + getVoiceLength(voice));
}

bool QMSteppedSequencer::isOutsideWindow(int step) const noexcept
{
    // The distance is measured forwards round the ring: with start 14 and length 4, step 1 is at
    // offset 3 and inside, step 2 at offset 4 and outside.
    return wrap(step - getStart()) >= getLength();
}

bool QMSteppedSequencer::isOutsideVoiceWindow(int step, int voice) const noexcept
{
    return wrap(step - getVoiceStart(voice)) >= getVoiceLength(voice);
}
