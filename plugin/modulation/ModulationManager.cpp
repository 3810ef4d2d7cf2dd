#include "modulation/ModulationManager.h"

ModulationManager::ModulationManager(QMPluginProcessor& p) : processor(p) {}
