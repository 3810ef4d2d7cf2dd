#pragma once

#include "processor/parameters/QMParameter.h"

// The number of wavesets in a group: 2 + int(998 v^2), 2..1000, shown as a whole number. Randomising
// leaves it alone.
class QMVeskWavesetSizeParam : public QMParameter
{
public:
    static constexpr float defaultNormalised = 0.314f; // 100 wavesets

    QMVeskWavesetSizeParam();

    juce::String getText(float normalised, int maximumStringLength) const override;
    float convertFrom0to1(float x) const override;
    // Counts typed outside 2..1000 land on the ends.
    float convertTo0to1(float count) const override;
};
