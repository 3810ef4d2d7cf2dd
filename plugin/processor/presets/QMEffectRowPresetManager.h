#pragma once

#include "processor/presets/QMPresetManager.h"

class EffectRow;

// Effect-row presets (".qmp" with the root "KELDOSETTINGS" in "Rerazozed/DUZOR/Presets"). They are
// read into the owning row and never written.
class QMEffectRowPresetManager : public QMPresetManager
{
public:
    static constexpr const char* rootTag = "KELDOSETTINGS";

    explicit QMEffectRowPresetManager(EffectRow& row);

    void setFolders() override;
    juce::Result saveFile(const juce::File&) override
    {
        return juce::Result::fail("rows are not saved as presets");
    }
    bool loadFile(const juce::File& file) override;
    void resetToDefaults() override;
    void randomize() override;
    void unlockAll() override;
    juce::Component* getDialogOpener() const override;

private:
    EffectRow& row;
};
