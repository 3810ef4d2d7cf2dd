/*
 * Fills a combo box from its option's choice texts, using the option's value as the index of the
 * selected item.
 */
#include "gui/controls/QMOptionComboBox.h"

#include "processor/options/QMComboBoxOption.h"

#include <cmath>

QMOptionComboBox::QMOptionComboBox(QMOption* boundOption)
    : juce::ComboBox(boundOption != nullptr ? boundOption->getKey() : juce::String()),
      QMOptionControl(this, boundOption)
{
    setEditableText(false);
    setMouseClickGrabsKeyboardFocus(false);
    refreshItems();
}

QMOptionComboBox::~QMOptionComboBox() = default;

void QMOptionComboBox::refreshItems()
{
    clear(juce::sendNotificationAsync);
    auto* choices = dynamic_cast<QMComboBoxOption*>(option);
    if (choices == nullptr)
        return;
    for (int i = 0; i < choices->items.size(); ++i)
        if (choices->items[i].isNotEmpty())
            addItem(choices->items[i], i + 1);
    const float value = choices->getValue();
    // The index counts only the items added: for the texts A, empty, B the ids are 1 and 3, and
    // value 1 selects B. A value out of range leaves nothing selected.
    if (std::isfinite(value) && value >= 0.0f && value < (float)getNumItems())
        setSelectedItemIndex((int)value, juce::sendNotificationAsync);
}
