#pragma once

#include "QMParameter.h"

/** A share in percent, 0..1 shown as "50.0%" ("100%" at the top). */
class QMParameterPercent : public QMParameter
{
public:
    QMParameterPercent(const juce::String& name, float defaultValue, const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** The dry/wet share of an effect. */
class QMParameterDryWet : public QMParameterPercent
{
public:
    explicit QMParameterDryWet(float defaultValue);
};

/** A signed percentage, -100..100 ("-25.0%"). */
class QMParameterPercentBipolar : public QMParameter
{
public:
    QMParameterPercentBipolar(const juce::String& name, float defaultValue, const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** A pan position: "50% L", "Center", "30% R". */
class QMParameterPan : public QMParameter
{
public:
    QMParameterPan(const juce::String& name, const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
    /** Answers the normalised value itself: "center", a percentage with "R" or "L", or a signed percentage.
     */
    float textToScaledValue(const juce::String& text) const override;
};

/** Stereo width, 0..200 % with 100 % at the centre. */
class QMParameterStereoWidth : public QMParameter
{
public:
    QMParameterStereoWidth();

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** A filter resonance, 1..11, shown as the percent of its travel. */
class QMParameterResonance : public QMParameter
{
public:
    QMParameterResonance(const juce::String& name, float defaultValue, const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
};

/** A sample-rate reduction as the kept fraction, never below 1 %. */
class QMParameterSampleRate : public QMParameter
{
public:
    QMParameterSampleRate();

    juce::String getText(float normalised, int maximumStringLength) const override;
};
