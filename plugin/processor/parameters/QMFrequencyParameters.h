#pragma once

#include "QMParameter.h"

#include <atomic>

class QMPluginProcessor;
class QMTempoSync;

/** A cutoff-style frequency, 20 Hz..20 kHz on a cube curve; text like "440Hz" or "1.23kHz". */
class QMParameterFreq : public QMParameter
{
public:
    QMParameterFreq(const juce::String& name, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
    /** The leading number, times 1000 when the text holds a "k". */
    float textToScaledValue(const juce::String& text) const override;

    /** The parse shared by the frequency kinds: a leading number in hertz, "k" meaning kilohertz. */
    static float parseFrequency(const juce::String& text);
};

/** A filter cutoff whose top (low-pass use, mode 0) or bottom end (high-pass use, mode 1) reads "OFF". */
class QMParameterFilter : public QMParameter
{
public:
    QMParameterFilter(const juce::String& name, const juce::String& xmlKey, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float textToScaledValue(const juce::String& text) const override;

    /** Stores the mode when it differs and reports whether it changed. */
    bool setFilterMode(int mode);
    int getFilterMode() const noexcept { return filterMode.load(std::memory_order_relaxed); }

private:
    std::atomic<int> filterMode{0};
};

/** One knob for a low-pass (below the centre) or a high-pass (above it) cutoff; the centre reads "OFF". */
class QMParameterFilterBipolar : public QMParameter
{
public:
    QMParameterFilterBipolar(const juce::String& name, const juce::String& xmlKey, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
    /** Answers the normalised value itself: texts with an "h" land on the high-pass half, others on the
        low-pass half. */
    float textToScaledValue(const juce::String& text) const override;
};

/** A rate that runs free (slow or audio range), follows the host tempo as a note division, or snaps to
    note pitches. Its maps pass through: the kind converts and parses itself. */
class QMQuantizedFreqParam : public QMParameter
{
public:
    QMQuantizedFreqParam(QMPluginProcessor* processor, const juce::String& name, const juce::String& xmlKey,
                         float defaultValue);
    QMQuantizedFreqParam(QMTempoSync* tempoRecord, const juce::String& name, const juce::String& xmlKey,
                         float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float convertFrom0to1(float x) const override;
    /** Answers the normalised value itself. */
    float textToScaledValue(const juce::String& text) const override;

    virtual float computeFrequency(float x) const;
    virtual float shapeFree(float x) const;
    virtual float unshapeFree(float v) const;

    bool setQuantised(bool shouldBeQuantised);
    bool setAudioRate(bool shouldBeAudioRate);
    void setSlowMaximum(float maximumHz);

    bool isQuantised() const noexcept { return quantised.load(std::memory_order_relaxed); }
    bool isAudioRate() const noexcept { return audioRate.load(std::memory_order_relaxed); }

    /** The read of the DSP: re-derives the scaled value when the host tempo moved, then the modulated
        value. Audio thread. */
    float getTempoSyncedValue();

    /** Note name to normalised value: "A3" gives 69/127; unknown letters count as "C", an octave that is
        not a number as octave 2. */
    static float parseNoteText(const juce::String& text);

protected:
    void refreshScaledValue();

    QMTempoSync* tempoSync;
    std::atomic<bool> quantised{false};
    std::atomic<bool> audioRate{false};
    std::atomic<float> slowMaximum{20.0f};
    float audioMaximum = 1000.0f;
    std::atomic<float> lastTempo{120.0f};
};

/** Always note-snapped, confined to notes 31..95. */
class QMQuantizedFreqRestrictedParam : public QMQuantizedFreqParam
{
public:
    QMQuantizedFreqRestrictedParam(QMPluginProcessor* processor, const juce::String& name,
                                   const juce::String& xmlKey, float defaultValue);
    QMQuantizedFreqRestrictedParam(QMTempoSync* tempoRecord, const juce::String& name,
                                   const juce::String& xmlKey, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float textToScaledValue(const juce::String& text) const override;
    float computeFrequency(float x) const override;
};

/** Free rates from -maximum to +maximum on a signed square around the centre. */
class QMQuantizedBipolarFreqParam : public QMQuantizedFreqParam
{
public:
    QMQuantizedBipolarFreqParam(QMPluginProcessor* processor, const juce::String& name,
                                const juce::String& xmlKey, float defaultValue);
    QMQuantizedBipolarFreqParam(QMTempoSync* tempoRecord, const juce::String& name,
                                const juce::String& xmlKey, float defaultValue);

    float shapeFree(float x) const override;
    float unshapeFree(float v) const override;
};
