#pragma once

#include "QMParameter.h"

/** A grain rate of 1..500 grains per second (1 + 499 x^2), shown and typed in hertz. */
class QMParameterGranulatorRate : public QMParameter
{
public:
    QMParameterGranulatorRate();

    juce::String getText(float normalised, int maximumStringLength) const override;
};
