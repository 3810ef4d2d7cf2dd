#pragma once

#include "QMParameter.h"

/** A whole number from minimum to maximum. The step count stays continuous; the maps pass through and the
    kind converts itself. */
class QMParameterIntRange : public QMParameter
{
public:
    /** Throws std::invalid_argument unless maximum exceeds minimum: an empty range has no normalised value.
     */
    QMParameterIntRange(const juce::String& name, int minimum, int maximum, int defaultValue,
                        const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
    float convertFrom0to1(float x) const override;
    float convertTo0to1(float v) const override;

    int getMinimum() const noexcept { return minimum; }
    int getMaximum() const noexcept { return maximum; }

private:
    int minimum;
    int maximum;
    int span;
};
