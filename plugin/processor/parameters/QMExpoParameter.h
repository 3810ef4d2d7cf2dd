#pragma once

#include "QMParameter.h"

/** The Exponent modulator's power, 1/2 .. 1 .. 2 over the normalised range: 1 + y above the middle and
    1 + y / 2 below it, y = 2v - 1. Texts "Linear", "50% Exp.", "50% Log."; text entry yields a normalised
    value directly. */
class QMExpoParameter : public QMParameter
{
public:
    QMExpoParameter();

    float convertFrom0to1(float x) const override;
    float convertTo0to1(float v) const override { return v; }
    juce::String getText(float normalised, int maximumStringLength) const override;
    float textToScaledValue(const juce::String& text) const override;
};
