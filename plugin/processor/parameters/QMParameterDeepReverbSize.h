#pragma once

#include "QMParameter.h"

/** A room size of 1..300 (1 + 299 x^2), shown and typed as the percentage of the knob's travel. */
class QMParameterDeepReverbSize : public QMParameter
{
public:
    QMParameterDeepReverbSize();

    juce::String getText(float normalised, int maximumStringLength) const override;
};
