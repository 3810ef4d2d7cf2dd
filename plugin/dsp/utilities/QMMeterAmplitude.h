#pragma once

#include "dsp/utilities/QMInterpolator.h"

#include <atomic>

// Level follower read in dB (floor -120 dB at magnitudes up to 1e-6). In peak
// mode it rises to a louder input at once and falls along the one-pole curve.
class QMMeterAmplitude : public QMInterpolator
{
public:
    using QMInterpolator::QMInterpolator;

    // Copies carry the whole state, the reading included (the followers reset theirs by assignment).
    QMMeterAmplitude(const QMMeterAmplitude& other)
        : QMInterpolator(other), peakMode(other.peakMode), deferred(other.deferred),
          levelDb(other.levelDb.load(std::memory_order_relaxed)),
          level(other.level.load(std::memory_order_relaxed))
    {
    }
    QMMeterAmplitude& operator=(const QMMeterAmplitude& other)
    {
        QMInterpolator::operator=(other);
        peakMode = other.peakMode;
        deferred = other.deferred;
        levelDb.store(other.levelDb.load(std::memory_order_relaxed), std::memory_order_relaxed);
        level.store(other.level.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }

    // Feeds |x| and returns the new reading in dB.
    float stepTo(float x) override;
    // Feeds |x| as stepTo does and keeps the level for reading() to convert: for a deferred meter, whose
    // reader converts at its own pace instead of every sample.
    void stepLevel(float x)
    {
        follow(x);
        level.store(current, std::memory_order_relaxed);
    }
    // stepLevel over n values, the level stored once at the end.
    void stepLevels(const float* x, int n)
    {
        for (int i = 0; i < n; ++i)
            follow(x[i]);
        level.store(current, std::memory_order_relaxed);
    }
    // The reading in dB: a deferred meter's level converted now, else the stored reading.
    float reading() const noexcept
    {
        return deferred ? toDb(level.load(std::memory_order_relaxed))
                        : levelDb.load(std::memory_order_relaxed);
    }
    // The two arguments are the levels of a stereo pair; their mean is fed.
    float stepWithCoefficient(float leftLevel, float rightLevel) override;
    // Sets only the reading; the follower stays where it is.
    void jumpTo(float value) override;

    // 20 log10 |value|, or the floor for a magnitude up to silentMagnitude (or not a number).
    static constexpr float floorDb = -120.0f;
    static constexpr float silentMagnitude = 1.0e-6f;
    static float toDb(float value) noexcept;

    bool peakMode = false;
    // Stepped by stepLevel and read through reading(): set before the meter runs.
    bool deferred = false;
    // Written on the audio thread, read by the effect meter on the message thread: the reading in dB, or
    // a deferred meter's level.
    std::atomic<float> levelDb{floorDb};
    std::atomic<float> level{0.0f};

private:
    void follow(float x)
    {
        const float a = std::fabs(x);
        if (asymmetric)
            stepAsymmetric(a);
        else if (peakMode)
        {
            target = a;
            if (current > a)
                step();
            else
                current = a;
        }
        else
        {
            // QMInterpolator::stepTo, inline: the meters follow every sample.
            target = a;
            QMInterpolator::step();
        }
    }
};
