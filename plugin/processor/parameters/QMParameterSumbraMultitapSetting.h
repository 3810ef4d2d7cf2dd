#pragma once

#include "QMParameter.h"

/** A multitap shaping factor, 0.5..2.0 with 1.0 at the centre: y = (2x - 1)^3 gives 1 + y above the
    centre and 1 + y / 2 below. Shown and typed as a percentage. */
class QMParameterSumbraMultitapSetting : public QMParameter
{
public:
    QMParameterSumbraMultitapSetting(const juce::String& name, const juce::String& xmlKey);

    juce::String getText(float normalised, int maximumStringLength) const override;
    /** A typed percentage as the factor (100 reads 1.0). */
    float textToScaledValue(const juce::String& text) const override;

    static float factorFor(float x);
    static float normalisedFor(float factor);
};
