#pragma once

#include "gui/controls/QMSlider.h"

class ModulationManager;

// The slider of the modulation and effect rows: bound to its parameter when made.
class AutomatableQMSlider : public QMSlider
{
public:
    AutomatableQMSlider(const juce::String& name, QMParameter* parameter, ModulationManager* manager);
    // Leaves the row's list of controls assigned to host macro parameters.
    ~AutomatableQMSlider() override;

    ModulationManager* manager = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AutomatableQMSlider)
};
