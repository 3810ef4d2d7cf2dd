#pragma once

// An on/off switch. The scaled value is the rounded normalised value (0 or 1); the text is one of a pair
// chosen by a text kind ("enabled", "active", "true", "on"; anything else reads Disabled/Enabled).
// Under modulation any positive offset switches it on and any negative offset off.

#include "QMParameter.h"

class QMParameterBoolean : public QMParameter
{
public:
    QMParameterBoolean(const juce::String& name, float defaultNormalised, const juce::String& textKind,
                       const juce::String& xmlKey);
    ~QMParameterBoolean() override;

    juce::String getText(float normalised, int maximumStringLength) const override;
    float getProcessingValue(float normalised) const override;
    /** A coin toss inside the random range; depth, centre and drift prevention play no part. */
    void randomize() override;

    void setTextsForKind(const juce::String& kind);

    juce::String offText;
    juce::String onText;
    juce::String textKind;
};
