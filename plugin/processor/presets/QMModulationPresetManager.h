#pragma once

#include "processor/presets/QMTargetPresetManager.h"

// Presets of one modulator (".qmmp"), in "Rerazozed/Modulators/" followed by the type id.
class QMModulationPresetManager : public QMTargetPresetManager
{
public:
    explicit QMModulationPresetManager(QMPresetTarget& target)
        : QMTargetPresetManager(target, ".qmmp", "Modulators")
    {
    }
};
