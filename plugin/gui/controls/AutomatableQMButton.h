#pragma once

#include "gui/controls/AutomatableQMSVGButton.h"
#include "gui/controls/QMButton.h"

class ModulationManager;

// The toggle of the modulation and effect rows: bound to its own parameter, which the host never sees.
class AutomatableQMButton : public QMButton, public AutomatableQMButtonBase
{
public:
    explicit AutomatableQMButton(const juce::String& name = {}, QMParameter* parameter = nullptr,
                                 ModulationManager* manager = nullptr);
    ~AutomatableQMButton() override;

    ModulationManager* manager = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AutomatableQMButton)
};
