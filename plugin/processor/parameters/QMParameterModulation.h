#pragma once

// The 32 macro parameters "Macro 1".."Macro 32" (XML keys ModControl1..32) at the head of the processor's
// parameter list. The processor calls createMacroParameters(parameters) first thing when it builds its
// list; the macro modulator of the modulation row reads them on the audio thread.

#include "QMParameter.h"

#include <vector>

class QMParameterModulation : public QMParameter
{
public:
    static constexpr int numMacros = 32;

    explicit QMParameterModulation(int index);
    ~QMParameterModulation() override;

    /** "100%" above 0.999, else the percent with one decimal. */
    juce::String getText(float normalised, int maximumStringLength) const override;

    int macroIndex = 0;
    juce::String indexText;
};

/** Appends Macro 1..32 (indices 0..31 of a fresh list). The caller takes ownership of the new parameters:
    the processor hands each to the host (or keeps it privately). */
void createMacroParameters(std::vector<QMParameter*>& parameters);
