#pragma once

#include "QMParameter.h"

/** A modulation rate of 0..40 Hz (40 x^2), shown and typed in hertz. */
class QMParameterCalvexModSpeed : public QMParameter
{
public:
    QMParameterCalvexModSpeed();

    juce::String getText(float normalised, int maximumStringLength) const override;
};
