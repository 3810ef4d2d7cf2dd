#pragma once

// The unison amount of the synthesizer's oscillators: a percent control whose scaled value is the square
// of its normalised value (finer at the low end), default 0.

#include "QMMixParameters.h"

class QMParameterZeziUnison : public QMParameterPercent
{
public:
    QMParameterZeziUnison(const juce::String& name, const juce::String& xmlKey);
};
