#pragma once

#include "processor/presets/QMPresetManager.h"
#include "processor/presets/QMPresetTarget.h"

// Presets of one effect or modulator: files with the kind's own extension in a folder below the preset
// roots named after the target's type id, so every kind keeps its own folder and menus. Saving, loading,
// defaults, randomising and unlocking go to the target.
class QMTargetPresetManager : public QMPresetManager
{
public:
    void setFolders() override;
    juce::Result saveFile(const juce::File& file) override { return target.savePresetFile(file); }
    bool loadFile(const juce::File& file) override { return target.loadPresetFile(file); }
    void resetToDefaults() override { target.resetToDefaults(); }
    void randomize() override { target.randomize(); }
    void unlockAll() override { target.setAllLocked(false); }
    // Effects and modulators are components of the editor: their dialogs open from them.
    juce::Component* getDialogOpener() const override { return dynamic_cast<juce::Component*>(&target); }

    juce::String typeName;

protected:
    // `fileExtension` with its dot; `kindFolder` is the folder below each root that holds the type folders.
    QMTargetPresetManager(QMPresetTarget& target, const juce::String& fileExtension,
                          const juce::String& kindFolder);

private:
    QMPresetTarget& target;
    const juce::String kindFolder;
};
