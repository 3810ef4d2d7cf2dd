#pragma once

#include "modulation/ModulationManager.h"
#include "processor/QMPluginProcessor.h"
#include "processor/parameters/QMParameter.h"

// The host macro parameter a control is assigned to, once the processor has published it; nullptr
// otherwise. Gestures reach the host only through such a parameter.
inline QMParameter* assignedMacroParameter(const ModulationManager& manager, const QMParamControl* control)
{
    const int macro = manager.getMacroAssignment(control);
    auto* parameter = macro >= 0 ? manager.getProcessor().getParameterByIndex(macro) : nullptr;
    return parameter != nullptr && parameter->getParameterIndex() >= 0 ? parameter : nullptr;
}
