#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QMOption;

// What an option control carries: itself as a component and the option it shows. The options panel
// listens to the control and writes the option.
class QMOptionControl
{
public:
    QMOptionControl(juce::Component* controlComponent, QMOption* boundOption)
        : control(controlComponent), option(boundOption)
    {
    }
    virtual ~QMOptionControl() = default;

    juce::Component* control = nullptr;
    QMOption* option = nullptr;
};
