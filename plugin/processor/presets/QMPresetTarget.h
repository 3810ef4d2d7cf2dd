#pragma once

#include <juce_core/juce_core.h>

// What the single-effect and single-modulator preset families need of their owner: its type id (the
// last folder of its presets), reading and writing its own preset file, and its defaults, randomising
// and locks. Effects and modulators implement it.
class QMPresetTarget
{
public:
    virtual ~QMPresetTarget() = default;

    virtual juce::String getTypeId() const = 0;
    // A failure, with the system's reason, when the file could not be written.
    virtual juce::Result savePresetFile(const juce::File& file) = 0;
    // False when the file held no preset of this type.
    virtual bool loadPresetFile(const juce::File& file) = 0;
    virtual void resetToDefaults() = 0;
    virtual void randomize() = 0;
    virtual void setAllLocked(bool locked) = 0;
};
