#pragma once

#include "gam/RNGLinCon.h"
#include "gui/QMThreadSafeRepainter.h"

#include <array>
#include <atomic>
#include <cstdint>

// The playheads of a 16-step pattern: one for the instrument and one per voice, each moving inside its own
// window (a start step and a length, wrapping round the ring) by the shared movement type. Every field is an
// atomic that a painter may read at any time; a position is stored only once it lies in 0..15.
class QMSteppedSequencer : public QMThreadSafeRepainter
{
public:
    static constexpr int numSteps = 16;
    static constexpr int numVoices = 16;

    enum Movement
    {
        forward = 1,
        reverse = 2,
        pingPong1 = 3,
        pingPong2 = 4,
        random = 5
    };

    QMSteppedSequencer();
    ~QMSteppedSequencer() override;

    // One step of the mono playhead or a voice's. Callers pass false; true skips the turn at the ring's
    // edge for the second move of Ping Pong 1.
    virtual void advance(bool turning);
    virtual void advanceFrom(int voice, bool turning);

    // Back to the first step of the movement: the start, or the window's last step for Reverse.
    void reset();
    void resetVoice(int voice);
    // Stores the type and resets every playhead.
    void setMovementType(int type);
    // Only stores the type; the playheads keep their places until a reset.
    void storeMovementType(int type) noexcept { movementType.store(type, std::memory_order_relaxed); }
    int getMovementType() const noexcept { return movementType.load(std::memory_order_relaxed); }

    void setStart(int step);
    void setLength(int steps);
    void setVoiceStart(int step, int voice);
    void setVoiceLength(int steps, int voice);

    // (start + length) mod 16.
    int windowEnd() const noexcept;
    int voiceWindowEnd(int voice) const noexcept;
    bool isOutsideWindow(int step) const noexcept;
    bool isOutsideVoiceWindow(int step, int voice) const noexcept;

    int getCurrentStep() const noexcept { return mono.current.load(std::memory_order_relaxed); }
    int getVoiceStep(int voice) const noexcept
    {
        return voices[slot(voice)].current.load(std::memory_order_relaxed);
    }
    int getStart() const noexcept { return mono.start.load(std::memory_order_relaxed); }
    int getLength() const noexcept { return mono.length.load(std::memory_order_relaxed); }
    int getVoiceStart(int voice) const noexcept
    {
        return voices[slot(voice)].start.load(std::memory_order_relaxed);
    }
    int getVoiceLength(int voice) const noexcept
    {
        return voices[slot(voice)].length.load(std::memory_order_relaxed);
    }
    bool isMovingForward() const noexcept { return mono.forward.load(std::memory_order_relaxed); }

    // The generator of the Random movement (tests seed it).
    gam::RNGLinCon& getRandomGenerator() noexcept { return randomSteps; }

protected:
    static size_t slot(int voice) noexcept { return (size_t)juce::jlimit(0, numVoices - 1, voice); }

private:
    struct Playhead
    {
        std::atomic<int> current{0};
        std::atomic<int> start{0};
        std::atomic<int> length{numSteps};
        std::atomic<bool> forward{true};
    };

    void move(Playhead& playhead, bool turning) noexcept;
    void restart(Playhead& playhead) noexcept;
    static int lastStep(int start, int length) noexcept;
    static int wrap(int step) noexcept { return ((step % numSteps) + numSteps) % numSteps; }

    std::atomic<int> movementType{forward};
    Playhead mono;
    std::array<Playhead, numVoices> voices;
    gam::RNGLinCon randomSteps;

    JUCE_DECLARE_NON_COPYABLE(QMSteppedSequencer)
};
