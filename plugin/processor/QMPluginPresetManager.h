#pragma once

#include "processor/presets/QMPresetManager.h"

#include <atomic>

class QMPluginProcessor;

// Whole-patch presets (".qmp" with the root "ZARNSETTINGS" in "Rerazozed/ZEZI/Presets"). It also tells
// the preset bar while a state load is under way, so quick steps do not overrun a load.
class QMPluginPresetManager : public QMPresetManager
{
public:
    static constexpr juce::int64 stepBlockMs = 50;

    explicit QMPluginPresetManager(QMPluginProcessor& processor);

    void setFolders() override;
    juce::Result saveFile(const juce::File& file) override;
    bool loadFile(const juce::File& file) override;
    void resetToDefaults() override;
    void randomize() override;
    void unlockAll() override;

    // True within 50 ms of the last finished load, else while a load is pending.
    bool isStepBlocked() const;
    // Clearing the flag stamps the end of the load.
    void setStateLoadPending(bool pending);

    QMPluginProcessor& processor;
    // Written by both restore stages (the first possibly on a host thread), read by the preset bar.
    std::atomic<bool> stateLoadPending{false};
    std::atomic<juce::int64> lastLoadTimeMs;
};
