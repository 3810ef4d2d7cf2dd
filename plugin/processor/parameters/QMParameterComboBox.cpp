/*
 * Stores a choice from a list as both a normalised position and an item index, replacing the base
 * class's map-driven setters with arithmetic on the last index. The position is kept as given and
 * not snapped to an item; only the scaled value is rounded. Item texts live in a separate list
 * that is looked up by index in one direction and by text in the other.
 */
#include "QMParameterComboBox.h"

#include "QMValueMaps.h"
#include "ValueChangeMark.h"

#include <cmath>
#include <limits>

namespace
{
// The index a scaled or rounded value names; values no list can hold read as -1 (an empty text).
int toItemIndex(float value) noexcept
{
    // The test comes before the cast because converting a non-finite or out-of-range float to int
    // is undefined.
    if (!std::isfinite(value) || std::abs(value) > static_cast<float>(std::numeric_limits<int>::max() / 2))
        return -1;
    return static_cast<int>(value);
}
} // namespace

QMParameterComboBox::QMParameterComboBox(const juce::String& name, float defaultNormalised, int itemCount,
                                         const juce::String& key)
    : QMParameter(name)
{
    // Lists of this system hold at least two items; a single item simply always reads item 0.
    numItems = juce::jmax(1, itemCount);
    numSteps = numItems;
    from0to1 = mapPassThrough;
    to0to1 = mapPassThrough;

    const float start = std::isfinite(defaultNormalised) ? juce::jlimit(0.0f, 1.0f, defaultNormalised) : 0.0f;
    // The values are stored directly because setNormalisedValue would return early for a default
    // of 0. With five items, a default of 0.3 gives round(4 * 0.3) = 1 as the index.
    storeNormalisedValue(start);
    storeScaledValue(std::round(lastIndex() * start));
    ValueChangeMark::raise();

    unitLabel = {};
    xmlKey = xmlKeyFor(key, name);
    defaultValue = start;
    minimumDecibels = -120.0f;
    resetItemTexts();
}

QMParameterComboBox::~QMParameterComboBox() = default;

void QMParameterComboBox::setNormalisedValue(float x, bool updateScaled)
{
    // Host values outside 0..1 or NaN never reach the stored value.
    if (std::isnan(x))
        return;
    x = juce::jlimit(0.0f, 1.0f, x);
    if (x == getValue())
        return;
    storeNormalisedValue(x);
    // The maps here only pass values through, so the index is computed directly: with five items,
    // 0.6 gives round(2.4) = 2.
    if (updateScaled)
        setScaledValue(std::round(lastIndex() * getValue()), false);
}

void QMParameterComboBox::setScaledValue(float s, bool updateNormalised)
{
    if (std::isnan(s))
        return;
    storeScaledValue(s);
    ValueChangeMark::raise();
    // Index 3 of five items becomes 3 / 4 = 0.75. A single item has a last index of 0, so the
    // division is avoided.
    if (updateNormalised)
        setNormalisedValue(numItems > 1 ? juce::jlimit(0.0f, 1.0f, s / lastIndex()) : 0.0f, false);
}

int QMParameterComboBox::getItemIndexForValue(float normalised) const noexcept
{
    return toItemIndex(std::round(lastIndex() * normalised));
}

juce::String QMParameterComboBox::getText(float normalised, int) const
{
    return getItemText(getItemIndexForValue(normalised));
}

juce::String QMParameterComboBox::getCurrentValueText(int) const
{
    // Reads the stored index, not the normalised value, so it can differ from getText after a
    // scaled change that left the normalised value alone.
    return getItemText(toItemIndex(getScaledValue()));
}

float QMParameterComboBox::getValueForItemText(const juce::String& text) const
{
    const int index = items.indexOf(text, false);
    if (index < 0 || numItems <= 1)
        return 0.0f;
    // The list can grow past numItems through setItemText; an index beyond the last selectable
    // item is limited to 1.
    return juce::jlimit(0.0f, 1.0f, static_cast<float>(index) / lastIndex());
}

void QMParameterComboBox::resetItemTexts()
{
    // Filling every slot first lets later setItemText calls replace entries at their own index
    // instead of appending.
    items.clear();
    for (int i = 0; i < numItems; ++i)
        items.add("ComboItemName");
}

void QMParameterComboBox::setItemText(int index, const juce::String& text)
{
    if (index < 0)
        return;
    if (index < items.size())
        items.set(index, text);
    else
        items.add(text);
}

juce::String QMParameterComboBox::getItemText(int index) const
{
    // The -1 that toItemIndex gives for unusable values ends here as an empty text.
    return juce::isPositiveAndBelow(index, items.size()) ? items[index] : juce::String();
}
