#pragma once

#include <vector>

class QMPluginProcessor;
class QMOption;

// The options panel's model: the options it shows, in the order they were added.
class QMOptionsMenu
{
public:
    explicit QMOptionsMenu(QMPluginProcessor& processor) : processor(processor) {}

    void addComboBoxOption(QMOption* option) { comboBoxOptions.push_back(option); }
    void addButtonOption(QMOption* option) { buttonOptions.push_back(option); }

    std::vector<QMOption*> comboBoxOptions;
    std::vector<QMOption*> buttonOptions;

private:
    QMPluginProcessor& processor;
};
