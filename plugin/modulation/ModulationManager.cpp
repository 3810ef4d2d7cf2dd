#include "modulation/ModulationManager.h"

#include "modulation/QMGlobalSettings.h"

ModulationManager::ModulationManager(QMPluginProcessor& p)
    : processor(p), globalSettings(std::make_unique<QMGlobalSettings>(p))
{
}

ModulationManager::~ModulationManager() = default;

float ModulationManager::getMasterEnvelopeValue(QMADSR&, QMInterpolatorLinear&)
{
    return 1.0f;
}
