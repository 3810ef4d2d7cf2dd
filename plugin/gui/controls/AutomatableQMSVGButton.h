#pragma once

#include "gui/controls/QMSVGButton.h"

class ModulationManager;

// Marks the buttons of the modulation and effect rows.
class AutomatableQMButtonBase
{
public:
    virtual ~AutomatableQMButtonBase() = default;
};

// The image button of the modulation and effect rows.
class AutomatableQMSVGButton : public QMSVGButton, public AutomatableQMButtonBase
{
public:
    explicit AutomatableQMSVGButton(const juce::String& name = {}) : QMSVGButton(name) {}

    ModulationManager* manager = nullptr;
};
