#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class QMPluginProcessor;

// Whole-state presets of the processor. Scanning, stepping and files come with the presets.
class QMPluginPresetManager
{
public:
    explicit QMPluginPresetManager(QMPluginProcessor& processor)
        : processor(processor), lastLoadTimeMs(juce::Time::currentTimeMillis())
    {
    }

    void rescan() {}

    std::atomic<bool> stateLoadPending{false};
    juce::int64 lastLoadTimeMs;
    juce::String presetName{"Default"};

private:
    QMPluginProcessor& processor;
};
