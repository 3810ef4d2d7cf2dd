#pragma once

#include "QMParameter.h"

#include <atomic>

class QMPluginProcessor;
class QMTempoSync;

/** A time in seconds on a given pair of maps, shown as "250 ms" or "1.500 s". */
class QMParameterSeconds : public QMParameter
{
public:
    QMParameterSeconds(const juce::String& name, float defaultValue, MapFunction from0to1,
                       MapFunction to0to1);

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** A delay time that follows the host tempo as a note division (the start) or runs free from 1 ms to
    10.001 s on a cube curve. Its conversions work on the modulated value, so the scaled value and its text
    follow modulation; the maps pass through. */
class QMParameterDelayTime : public QMParameter
{
public:
    QMParameterDelayTime(QMPluginProcessor* processor, const juce::String& name, float defaultValue,
                         const juce::String& xmlKey);
    QMParameterDelayTime(QMTempoSync* tempoRecord, const juce::String& name, float defaultValue,
                         const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
    void setNormalisedValue(float normalised, bool updateScaled) override;
    /** Ignores its argument: the time of the current modulated value. */
    float convertFrom0to1(float x) const override;
    /** Answers the normalised value itself: a division when synced, else milliseconds or seconds. */
    float textToScaledValue(const juce::String& text) const override;

    virtual void refreshScaledValue();

    bool setSynced(bool shouldBeSynced);
    bool isSynced() const noexcept { return synced.load(std::memory_order_relaxed); }

    /** The read of the DSP: re-derives the scaled value when the host tempo moved, then the modulated
        value. Audio thread. */
    float getTempoSyncedValue();

protected:
    QMTempoSync* tempoSync;
    std::atomic<bool> synced{true};
    float range = 10.0f;
    float minimum = 0.001f;
    std::atomic<float> lastTempo{120.0f};
};

/** The offset between the two sides of a stereo delay: with bipolar on, the centre reads "NONE" and the
    two halves delay one side or the other. */
class QMParameterDelaySpread : public QMParameterDelayTime
{
public:
    QMParameterDelaySpread(QMPluginProcessor* processor, const juce::String& name, float defaultValue,
                           const juce::String& xmlKey);
    QMParameterDelaySpread(QMTempoSync* tempoRecord, const juce::String& name, float defaultValue,
                           const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float convertFrom0to1(float x) const override;
    float textToScaledValue(const juce::String& text) const override;

    /** The delay effects switch this with their spread mode, then call refreshScaledValue. */
    void setBipolar(bool shouldBeBipolar) noexcept
    {
        bipolar.store(shouldBeBipolar, std::memory_order_relaxed);
    }
    bool isBipolar() const noexcept { return bipolar.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> bipolar{true};
};
