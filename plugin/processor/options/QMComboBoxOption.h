#pragma once

#include "QMOption.h"

// An option that the options menu shows as a combo box instead of a button; its value is the id of the
// selected item.
class QMComboBoxOption : public QMOption
{
public:
    QMComboBoxOption() = default;

    juce::StringArray items;
};
