#pragma once

#include "gui/controls/QMOptionControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QMOption;

// A combo box bound to an option of the options file instead of a parameter; the options panel listens to
// it and writes the option.
class QMOptionComboBox : public juce::ComboBox, public QMOptionControl
{
public:
    explicit QMOptionComboBox(QMOption* boundOption);
    ~QMOptionComboBox() override;

    // Rebuilds the items from a combo-box option's choice texts (id = index + 1, empty texts skipped) and
    // selects the option's item.
    void refreshItems();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(QMOptionComboBox)
};
