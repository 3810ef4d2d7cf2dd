#pragma once

#include "QMParameter.h"

#include <atomic>

/** An EQ band gain, 0..8 times with 1 at the centre ("1.00 x"); in share mode the text is this band's share
    of the sum of the bands. */
class QMParameterEQGain : public QMParameter
{
public:
    QMParameterEQGain(const juce::String& name, const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
    /** Answers the normalised value itself: a typed percent in share mode, else a gain. */
    float textToScaledValue(const juce::String& text) const override;

    void setPartnerBands(QMParameterEQGain* first, QMParameterEQGain* second);
    void setShareMode(bool shouldShare);

    std::atomic<int> bandCount{3};

private:
    std::atomic<bool> shareMode{false};
    std::atomic<QMParameterEQGain*> firstPartner{nullptr};
    std::atomic<QMParameterEQGain*> secondPartner{nullptr};
};

/** A gain multiplier: 0..1 on a square over the lower half, then linear up to the maximum ("2.5x"). */
class QMVeskGainParam : public QMParameter
{
public:
    QMVeskGainParam(const juce::String& name, const juce::String& xmlKey, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float convertFrom0to1(float x) const override;
    float convertTo0to1(float gain) const override;

    /** Stores the maximum when it differs and reports whether it changed; the scaled value stays. */
    bool setMaximumGain(float newMaximum);
    float getMaximumGain() const noexcept { return maximumGain.load(std::memory_order_relaxed); }

private:
    std::atomic<float> maximumGain{16.0f};
};

/** A compressor ratio, 1..100. */
class QMParameterCompressorRatio : public QMParameter
{
public:
    QMParameterCompressorRatio();

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** A level in decibels, -90..0 dB. */
class QMParameterDB : public QMParameter
{
public:
    QMParameterDB(const juce::String& name, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;

    /** One decimal above -10 dB, whole decibels below, then " dB". */
    static juce::String decibelLevelText(float decibels);
};

/** A dynamics threshold in decibels on a given pair of maps. */
class QMParameterThreshold : public QMParameter
{
public:
    QMParameterThreshold(float defaultValue, MapFunction from0to1, MapFunction to0to1);

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** A linear gain shown in decibels; typed numbers are decibels. */
class QMParameterGain : public QMParameter
{
public:
    QMParameterGain(const juce::String& name, const juce::String& xmlKey, float defaultValue,
                    MapFunction from0to1, MapFunction to0to1);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float convertTo0to1(float decibels) const override;
};

/** A multiplier from -1 to 1 ("0.5x"). */
class QMBipolarMultParam : public QMParameter
{
public:
    QMBipolarMultParam(const juce::String& name, const juce::String& xmlKey, float defaultValue);

    juce::String getText(float normalised, int maximumStringLength) const override;
};
