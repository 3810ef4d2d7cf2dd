#pragma once

// A choice among named items. The scaled value is the item index; the normalised value of item i is
// i / (numItems - 1). Saved state stores a combo box by its item text (getText / getValueForItemText).
// The processor fills the item texts right after construction through setItemText.

#include "QMParameter.h"

class QMParameterComboBox : public QMParameter
{
public:
    QMParameterComboBox(const juce::String& name, float defaultNormalised, int itemCount,
                        const juce::String& xmlKey);
    ~QMParameterComboBox() override;

    juce::String getText(float normalised, int maximumStringLength) const override;
    void setScaledValue(float scaled, bool updateNormalised) override;
    void setNormalisedValue(float normalised, bool updateScaled) override;
    juce::String getCurrentValueText(int maximumLength) const override;

    /** The normalised value of the first item whose text equals the given one (case-sensitive); item 0
        when none does. */
    virtual float getValueForItemText(const juce::String& text) const;

    /** Makes the list exactly numItems long, every item "ComboItemName". */
    void resetItemTexts();
    /** Replaces an item; a negative index is ignored and an index past the end appends. */
    void setItemText(int index, const juce::String& text);

    /** The item's text, or an empty text for an index outside the list. */
    juce::String getItemText(int index) const;
    int getNumItems() const noexcept { return numItems; }
    /** The item that a normalised value selects: round((numItems - 1) x). */
    int getItemIndexForValue(float normalised) const noexcept;

    juce::StringArray items;

protected:
    int numItems = 0;

private:
    float lastIndex() const noexcept { return static_cast<float>(numItems - 1); }
};
