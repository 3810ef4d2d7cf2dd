#pragma once

#include "processor/presets/QMPresetManager.h"
#include "processor/presets/QMPresetTarget.h"

// Presets of one modulator (".qmmp"), in "Rerazozed/Modulators/" followed by the type id, so every kind
// keeps its own folder and menus.
class QMModulationPresetManager : public QMPresetManager
{
public:
    explicit QMModulationPresetManager(QMPresetTarget& target);

    void setFolders() override;
    bool saveFile(const juce::File& file) override { return target.savePresetFile(file); }
    bool loadFile(const juce::File& file) override { return target.loadPresetFile(file); }
    void resetToDefaults() override { target.resetToDefaults(); }
    void randomize() override { target.randomize(); }
    void unlockAll() override { target.setAllLocked(false); }

    juce::String typeName;

private:
    QMPresetTarget& target;
};
