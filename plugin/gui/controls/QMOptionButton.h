#pragma once

#include "gui/controls/QMOptionControl.h"

// A toggle showing one on/off option: its title as text, its description as tooltip.
class QMOptionButton : public juce::ToggleButton, public QMOptionControl
{
public:
    explicit QMOptionButton(QMOption& option);
    ~QMOptionButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMOptionButton)
};
