#pragma once

#include "processor/presets/QMTargetPresetManager.h"

// Presets of one effect (".qmep"), in "Rerazozed/Effects/" followed by the type id.
class QMEffectPresetManager : public QMTargetPresetManager
{
public:
    explicit QMEffectPresetManager(QMPresetTarget& target) : QMTargetPresetManager(target, ".qmep", "Effects")
    {
    }
};
