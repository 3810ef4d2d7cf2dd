#include "gui/controls/AutomatableQMButton.h"

AutomatableQMButton::AutomatableQMButton(const juce::String& name, QMParameter* p, ModulationManager* m)
    : QMButton(name), manager(m)
{
    attachRowParameter(*this, p);
}

AutomatableQMButton::~AutomatableQMButton() = default;
