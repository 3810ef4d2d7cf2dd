#pragma once

#include "gui/controls/QMSVGButton.h"

class ModulationManager;

// Marks the buttons of the modulation and effect rows.
class AutomatableQMButtonBase
{
public:
    virtual ~AutomatableQMButtonBase() = default;

    // Binds a row button to its own parameter, which the host never sees, and attaches the button to it.
    static void attachRowParameter(QMParamControl& control, QMParameter* parameter);
};

// The image button of the modulation and effect rows.
class AutomatableQMSVGButton : public QMSVGButton, public AutomatableQMButtonBase
{
public:
    explicit AutomatableQMSVGButton(const juce::String& name = {}, QMParameter* parameter = nullptr,
                                    ModulationManager* manager = nullptr);
    ~AutomatableQMSVGButton() override;

    ModulationManager* manager = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AutomatableQMSVGButton)
};
