#pragma once

#include "QMParameter.h"

#include <array>
#include <atomic>

/** A pitch shift of up to +-12 * octaves semitones. The scaled value is the frequency ratio, not the
    semitone count; with quantise on (the default) the ratio moves in whole semitones. The maps pass
    through: the kind converts itself. */
class QMPitchShiftParam : public QMParameter
{
public:
    QMPitchShiftParam(const juce::String& name, const juce::String& xmlKey, int octaves);

    juce::String getText(float normalised, int maximumStringLength) const override;
    void setScaledValue(float scaled, bool updateNormalised) override;
    void setNormalisedValue(float normalised, bool updateScaled) override;
    float getProcessingValue(float normalised) const override;
    /** Reads a number of semitones. */
    float convertTo0to1(float semitones) const override;

    virtual float quantiseSemitones(float semitones) const;
    virtual bool setQuantised(bool shouldQuantise);

    bool setRangeOctaves(int numOctaves);

    float getSemitones() const noexcept { return semitones.load(std::memory_order_relaxed); }
    bool isQuantised() const noexcept { return quantise.load(std::memory_order_relaxed); }
    int getRangeOctaves() const noexcept { return octaves.load(std::memory_order_relaxed); }

protected:
    /** 2^(semitones / 12) after quantising, within the ratio range. */
    float ratioForSemitones(float unquantisedSemitones) const;
    void updateScaledValue();

    std::atomic<float> semitones{0.0f};
    std::atomic<bool> quantise{true};
    std::atomic<int> octaves{1};
    std::atomic<float> semitoneSpan{12.0f};
    std::atomic<float> minimumRatio{0.5f};
    std::atomic<float> maximumRatio{2.0f};
};

/** Holds the snap table of a quantizer scale: entry k is the scale degree for the chromatic step k. */
class QMScaleSnapTable
{
public:
    using Table = std::array<int, 12>;

    static constexpr int numScales = 26;

    /** Replaces the held table with the scale's (the chromatic one for an unknown index) and returns it. */
    Table loadScale(int index);
    const Table& getTable() const noexcept { return table; }

private:
    Table table{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
};

/** A pitch shift that snaps down to the degrees of a musical scale. */
class QMQuantizedPitchParam : public QMPitchShiftParam
{
public:
    QMQuantizedPitchParam(const juce::String& name, const juce::String& xmlKey, int octaves);

    float quantiseSemitones(float semitones) const override;
    /** Also sets the stored scale index to 0 or 1; the snap table itself stays. */
    bool setQuantised(bool shouldQuantise) override;

    /** Selects a scale (index of the scale selector); index 0 switches quantising off. Called while
        parameters are applied on the audio thread: the active table is overwritten in place. */
    bool setScale(int index);
    int getScaleIndex() const noexcept { return scaleIndex.load(std::memory_order_relaxed); }

private:
    std::atomic<int> scaleIndex{0};
    QMScaleSnapTable scaleTable;
    std::array<std::atomic<int>, 12> activeTable{};
};
