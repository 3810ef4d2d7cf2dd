#pragma once

#include <juce_core/juce_core.h>

class QMPluginProcessor;

// Converts the values of a state written by an older version of the synthesizer, after they were read.
// States of 1.0.0 and 1.0.1 predate the soft clip's default and the two random switches: "SoftClip" goes
// on, "RandUniPhz" and "LegatoMod" off, each unless locked. Any other version changes nothing.
class ZeziStateUpgrade
{
public:
    static void apply(QMPluginProcessor& processor, const juce::String& version);
};
