#pragma once

// The rate ("FREQ", in Hz) or duration ("DUR", in S) parameter of the modulators. Its text and typed-text
// parsing follow a tempo-sync flag: synced, the value names one of the tempo record's slow note
// divisions; free, it is the scaled number with its unit. The modulators' sliders create it.

#include "QMParameter.h"

class QMTempoSync;

class QMParameterModulationFrequency : public QMParameter
{
public:
    QMParameterModulationFrequency(const juce::String& name, float defaultNormalised, MapFunction from0to1,
                                   MapFunction to0to1, const juce::String& unitLabel,
                                   const juce::String& xmlKey, bool tempoSynced, QMTempoSync* tempo);
    ~QMParameterModulationFrequency() override;

    juce::String getText(float normalised, int maximumStringLength) const override;
    /** Returns the normalised value the text stands for (the to-map passes it through). */
    float textToScaledValue(const juce::String& text) const override;

    /** The slow-list division a normalised value shows when synced. */
    int getDivisionIndex(float normalised) const noexcept;

    juce::String unitText;
    bool tempoSynced = false;
    QMTempoSync* tempo = nullptr;
    MapFunction typedTextMap = nullptr;
};
