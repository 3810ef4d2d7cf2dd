#pragma once

#include "gui/controls/QMNoRightClick.h"
#include "gui/controls/QMSVGButton.h"

// A bound image button that ignores the right mouse button.
class QMSVGButtonNoRightClick : public QMNoRightClick<QMSVGButton>
{
public:
    explicit QMSVGButtonNoRightClick(const juce::String& name = {}) : QMNoRightClick<QMSVGButton>(name) {}
};
