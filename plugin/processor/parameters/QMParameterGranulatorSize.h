#pragma once

#include "QMParameter.h"

/** A grain length of 0.002..1 s (0.002 + 0.998 x^2), shown as a time; typed "ms" or "s", bare numbers in
    milliseconds. */
class QMParameterGranulatorSize : public QMParameter
{
public:
    QMParameterGranulatorSize();

    juce::String getText(float normalised, int maximumStringLength) const override;
    float textToScaledValue(const juce::String& text) const override;
};
