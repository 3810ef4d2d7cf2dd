/*
 * Exercises a list parameter that keeps a normalised value and an item index side by side, and a
 * scale selector built on it with a fixed set of names. An index is the normalised value times the
 * item count minus one, rounded; the way back divides by the same number. Setting the normalised
 * value updates both, while setting the index can leave it beyond the list, where texts come out
 * empty. Item texts are filled in after construction and replace placeholders.
 */
#include "processor/parameters/ModulationPinBase.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterScaleSelector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Eight items "I0".."I7", as the owner fills them after construction.
std::unique_ptr<QMParameterComboBox> makeEight(float defaultValue = 0.0f, const char* key = "Key")
{
    // The item count is fixed here; the loop then overwrites the eight placeholder texts in place.
    auto combo = std::make_unique<QMParameterComboBox>("Combo Name", defaultValue, 8, key);
    for (int i = 0; i < 8; ++i)
        combo->setItemText(i, "I" + juce::String(i));
    return combo;
}

// Carries a sum set by the test and no behaviour of its own.
class FixedPin : public ModulationPinBase
{
};
} // namespace

TEST(QMParameterComboBox, ConstructionSetsIndexFromDefault)
{
    struct Case
    {
        float defaultValue;
        float expectedIndex;
    };
    // round((8 - 1) x), halves away from zero.
    const Case cases[] = {{0.0f, 0}, {0.5f, 4}, {1.0f, 7}, {3.0f / 7.0f, 3}, {0.0714286f, 1}, {0.07f, 0}};
    // With eight items the factor is 7: 0.5 gives 3.5 and rounds to 4, 0.0714286 lands just above
    // 0.5 and gives 1, and 0.07 gives 0.49 and so 0.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.defaultValue);
        QMParameterComboBox combo("Combo", c.defaultValue, 8, "xml");
        EXPECT_EQ(combo.getScaledValue(), c.expectedIndex);
        // The normalised value is not snapped to its item: 0.5 stays 0.5 although item 4 sits at
        // 4/7.
        EXPECT_EQ(combo.getValue(), c.defaultValue);
        EXPECT_EQ(combo.getUnrandomizedValue(), c.defaultValue);
        EXPECT_EQ(combo.getDefaultValue(), c.defaultValue);
    }

    QMParameterComboBox combo("Combo", 0.0f, 8, "xml");
    EXPECT_EQ(combo.xmlKey, "Combo");
    EXPECT_EQ(combo.getNumSteps(), 8);
    EXPECT_EQ(combo.unitLabel, "");
    ASSERT_EQ(combo.items.size(), 8);
    for (const auto& item : combo.items)
        EXPECT_EQ(item, "ComboItemName");
}

TEST(QMParameterComboBox, TextsFollowTheItems)
{
    auto combo = makeEight(0.5f);
    struct Case
    {
        float x;
        const char* text;
    };
    // The value is not clamped before the lookup: 1.5 gives 10.5 and -0.2 gives -1.4, both outside
    // the list, so the text is empty.
    const Case cases[] = {{0.0f, "I0"},    {0.5f, "I4"},  {1.0f, "I7"}, {0.0714285f, "I0"},
                          {0.0715f, "I1"}, {0.93f, "I7"}, {1.5f, ""},   {-0.2f, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(combo->getText(c.x, 100), c.text) << c.x;

    EXPECT_EQ(combo->getCurrentValueText(100), "I4");
    combo->setScaledValue(2.9f, false); // truncated to an index
    EXPECT_EQ(combo->getCurrentValueText(100), "I2");
    // Index 12 is kept as set, and the text is empty rather than that of the last item.
    combo->setScaledValue(12.0f, false);
    EXPECT_EQ(combo->getCurrentValueText(100), "");
}

TEST(QMParameterComboBox, ItemTextsMapBackToValues)
{
    auto combo = makeEight();
    combo->setItemText(0, "Off");
    struct Case
    {
        const char* text;
        float value;
    };
    // The match is case-sensitive, so "i7" is not found. An unknown text answers 0, the same as
    // the first item, so a caller cannot tell the two apart.
    const Case cases[] = {{"Off", 0.0f}, {"I1", 1.0f / 7.0f}, {"I7", 1.0f},
                          {"i7", 0.0f},  {"Nothing", 0.0f},   {"", 0.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(combo->getValueForItemText(c.text), c.value) << c.text;
}

TEST(QMParameterComboBox, SetItemTextIgnoresNegativeAndAppendsPastTheEnd)
{
    auto combo = makeEight();
    combo->setItemText(-1, "Never");
    combo->setItemText(3, "Three");
    // Index 20 leaves no gap: the text is appended as item 8 and the list grows to nine.
    combo->setItemText(20, "Extra");
    ASSERT_EQ(combo->items.size(), 9);
    EXPECT_EQ(combo->getItemText(3), "Three");
    EXPECT_EQ(combo->getItemText(8), "Extra");
    EXPECT_FALSE(combo->items.contains("Never"));
    // The item count stays at the number given to the constructor and does not follow the longer
    // list.
    EXPECT_EQ(combo->getNumItems(), 8);

    // Resetting drops the appended item as well as the texts.
    combo->resetItemTexts();
    ASSERT_EQ(combo->items.size(), 8);
    EXPECT_EQ(combo->getItemText(7), "ComboItemName");
}

TEST(QMParameterComboBox, ValuesStayInStep)
{
    auto combo = makeEight();
    combo->setValue(0.5f);
    EXPECT_EQ(combo->getScaledValue(), 4.0f);

    // Passing true carries the index over to the normalised value, here 2/7.
    combo->setScaledValue(2.0f, true);
    EXPECT_FLOAT_EQ(combo->getValue(), 2.0f / 7.0f);
    combo->setScaledValue(30.0f, true); // normalised side clamps
    EXPECT_EQ(combo->getValue(), 1.0f);
    EXPECT_EQ(combo->getScaledValue(), 30.0f);

    // Host values outside 0..1 and non-numbers never reach the stored value.
    struct Case
    {
        float in;
        float value;
        float index;
    };
    const Case cases[] = {{5.0f, 1.0f, 7.0f},
                          {-3.0f, 0.0f, 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f, 7.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 3.0f / 7.0f, 3.0f}};
    for (const auto& c : cases)
    {
        // Starting from 3/7 shows that NaN leaves the old value in place, while the infinite and
        // out-of-range inputs clamp to an end.
        combo->setValue(3.0f / 7.0f);
        combo->setValue(c.in);
        EXPECT_EQ(combo->getValue(), c.value) << c.in;
        EXPECT_EQ(combo->getScaledValue(), c.index) << c.in;
    }
}

TEST(QMParameterComboBox, ModulatedReadAnswersTheNormalisedValue)
{
    auto combo = makeEight(3.0f / 7.0f);
    FixedPin pin;
    combo->setModulationPin(&pin);
    EXPECT_EQ(combo->getModulatedValue(), 3.0f); // unmodulated: the item index
    pin.setSum(0.25f);
    // With a sum the answer is on the 0..1 scale and no longer an item index: 3/7 + 0.25 is about
    // 0.679.
    EXPECT_FLOAT_EQ(combo->getModulatedValue(), 3.0f / 7.0f + 0.25f);
    pin.setSum(2.0f);
    EXPECT_EQ(combo->getModulatedValue(), 1.0f);
}

TEST(QMParameterComboBox, ShortTitleFallsBackToTheDisplayName)
{
    auto combo = makeEight();
    EXPECT_EQ(combo->getName(100), "Combo Name");
    // No short title is set, so the full name comes back although it exceeds the limit of 4.
    EXPECT_EQ(combo->getName(4), "Combo Name");
    QMParameterScaleSelector scale("Quantize Osc 1", "QuantOsc1");
    EXPECT_EQ(scale.getName(5), "Quantize Osc 1");
}

TEST(QMParameterComboBox, SingleItemListNeverDividesByZero)
{
    // One item makes the factor 1 - 1 = 0, so the default 0.7 gives index 0.
    QMParameterComboBox combo("One", 0.7f, 1, "One");
    combo.setItemText(0, "Only");
    EXPECT_EQ(combo.getScaledValue(), 0.0f);
    EXPECT_EQ(combo.getText(1.0f, 100), "Only");
    // Turning this index back into a normalised value by plain division would be 0 / 0, which is
    // NaN.
    combo.setScaledValue(0.0f, true);
    EXPECT_TRUE(std::isfinite(combo.getValue()));
    EXPECT_EQ(combo.getValueForItemText("Only"), 0.0f);
}

TEST(QMParameterScaleSelector, HoldsTheTwentySixScalesAndStartsChromatic)
{
    // The order matters as much as the names: item i sits at i/25, so inserting or moving a name
    // changes which scale an existing value selects.
    const char* names[] = {"No Quantization",
                           "Chromatic",
                           "Major",
                           "Minor",
                           "Harmonic Minor",
                           "Jazz Minor",
                           "Minor Pentatonic",
                           "Major Pentatonic",
                           "Suspended Pentatonic",
                           "Blues Minor Pentatonic",
                           "Blues Major Pentatonic",
                           "Blues Minor Hexatonic",
                           "Blues Major Hexatonic",
                           "Dorian",
                           "Phrygian",
                           "Lydian",
                           "Mixolydian",
                           "Locrian",
                           "Octaves",
                           "Octaves + Fifths",
                           "Whole Tone",
                           "Double Harmonic",
                           "Enigmatic",
                           "Hungarian Minor",
                           "Bebop Dominant",
                           "Bebop Major"};
    QMParameterScaleSelector scale("Quantize Osc 1", "QuantOsc1");
    ASSERT_EQ(scale.items.size(), 26);
    for (int i = 0; i < 26; ++i)
    {
        EXPECT_EQ(scale.getItemText(i), names[i]);
        EXPECT_EQ(QMParameterScaleSelector::getScaleName(i), names[i]);
    }
    // The static lookup answers an empty string on both sides of 0..25.
    EXPECT_EQ(QMParameterScaleSelector::getScaleName(26), "");
    EXPECT_EQ(QMParameterScaleSelector::getScaleName(-1), "");

    // 0.04 is 1/25, which is item 1 of 26.
    EXPECT_FLOAT_EQ(scale.getDefaultValue(), 0.04f);
    EXPECT_EQ(scale.getScaledValue(), 1.0f);
    EXPECT_EQ(scale.getCurrentValueText(100), "Chromatic");
    EXPECT_EQ(scale.getText(0.0f, 100), "No Quantization");
    EXPECT_EQ(scale.getText(1.0f, 100), "Bebop Major");
    EXPECT_EQ(scale.getNumSteps(), 26);
    EXPECT_EQ(scale.xmlKey, "QuantOsc1");
}
