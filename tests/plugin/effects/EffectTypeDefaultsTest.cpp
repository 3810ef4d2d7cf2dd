// Distortion, mixing and newer types picked from the row's menu: names, category, keys and defaults of their
// controls, and their state through a saved row.
#include "EffectTestSupport.h"

#include "gui/EffectMeter.h"
#include "gui/controls/QMRadioCombo.h"
#include "modulation/ModulationButton.h"
#include "processor/parameters/QMParameterComboBox.h"

#include <random>
#include <vector>

using namespace effects_test;

namespace
{
// What is expected of one control: its parameter's xmlKey and its normalized default, compared
// with getValue and getDefaultValue and not with scaled units.
struct Control
{
    const char* key;
    float defaultValue;
};

// One row of expectations per effect type. The type number serves as the menu result, as the
// argument to addEffectOfType and as the key for EffectTypeTable lookups, so it must agree with
// all three.
struct TypeFacts
{
    int type;
    const char* id;
    const char* displayName;
    int category;
    std::vector<Control> sliders; // registration order, MIX ("DryWet") first
    std::vector<Control> buttons;
    std::vector<Control> combos;
    // Just a count, without keys or defaults. It is zero unless a row gives it, as pitchShift does
    // with 1.
    size_t comboBoxes = 0;
};

// Row order matters: the round trip test adds the types in this order and then matches frame i
// with row i. It need not follow the type numbers.
const std::vector<TypeFacts>& facts()
{
    // Built on the first call and shared by both tests. Within a row, controls stand in the order
    // the effect registers them, because they are compared by position. The mix default is not the
    // same everywhere: tapeDelay and glitchShift start at 0.5, the other rows at 1.0.
    static const std::vector<TypeFacts> table{
        {8,
         "bitcrush",
         "Bitcrush",
         1,
         {{"DryWet", 1.0f}, {"Bits", 1.0f}, {"SampleRate", 1.0f}},
         {},
         {{"BitMode", 0.0f}}},
        {13,
         "overdrive",
         "Overdrive",
         1,
         {{"DryWet", 1.0f}, {"Thresh", 0.66f}, {"Gain", 0.5f}, {"Trim", 1.0f}},
         {},
         {}},
        {15,
         "wavefold",
         "Wavefold",
         1,
         {{"DryWet", 1.0f}, {"Gain", 0.5f}, {"Bias", 0.5f}},
         {},
         {{"ClipMode", 0.0f}}},
        {29,
         "eq3",
         "3-Band EQ",
         5,
         {{"DryWet", 1.0f},
          {"low", 0.5f},
          {"lowFreq", 0.32396119f},
          {"mid", 0.5f},
          {"highFreq", 0.70405805f},
          {"high", 0.5f}},
         {{"UNITY", 0.0f}},
         {}},
        {30,
         "mixUtility",
         "Mix Utility",
         5,
         {{"DryWet", 1.0f}, {"Gain", 0.7f}},
         {{"DCBLOCK", 0.0f}, {"INVERTL", 0.0f}, {"INVERTR", 0.0f}},
         {}},
        {31, "panner", "Panner", 5, {{"DryWet", 1.0f}, {"Pan", 0.5f}}, {}, {{"PanLaw", 0.0f}}},
        {32,
         "stereoImage",
         "Stereo Image",
         5,
         {{"DryWet", 1.0f}, {"Stereo", 0.5f}},
         {{"MONO", 0.0f}},
         {{"MODE", 0.0f}}},
        {33,
         "chorus",
         "Chorus",
         6,
         {{"DryWet", 1.0f}, {"Freq", 0.5f}, {"DEPTH", 1.0f}, {"Feedback", 0.5f}},
         {{"MIDI", 0.0f}},
         {{"Range", 0.0f}}},
        {28,
         "pulsar",
         "Pulsar",
         4,
         {{"DryWet", 1.0f},
          {"Freq", 0.5f},
          {"FORMANT", 0.1f},
          {"FSPREAD", 0.0f},
          {"Prob", 1.0f},
          {"Width", 0.5f}},
         {},
         {{"Range", 0.0f}}},
        {25,
         "resonatorBank",
         "Resonator Bank",
         3,
         {{"DryWet", 1.0f},
          {"Decay", 0.5f},
          {"NOTE1", 0.5f},
          {"GAIN1", 0.5f},
          {"NOTE2", 0.5f},
          {"GAIN2", 0.5f},
          {"NOTE3", 0.5f},
          {"GAIN3", 0.5f},
          {"NOTE4", 0.5f},
          {"GAIN4", 0.5f}},
         {},
         {}},
        {6,
         "stutter",
         "Stutter",
         0,
         {{"DryWet", 1.0f}, {"DelayT", 0.5f}, {"DelaySpr", 0.5f}},
         {{"T", 1.0f}, {"S", 1.0f}, {"STUTTER", 0.0f}, {"REVERSE", 0.0f}},
         {{"Link", 0.0f}}},
        {27,
         "pitchShift",
         "Pitch Shifter",
         4,
         {{"DryWet", 1.0f}, {"ShiftL", 0.5f}, {"ShiftR", 0.5f}, {"SIZE", 1.0f}, {"BLUR", 0.0f}},
         {{"L", 1.0f}},
         {},
         1},
        {7,
         "tapeDelay",
         "Tape Delay",
         0,
         {{"DryWet", 0.5f},
          {"DelayT", 0.5f},
          {"DelaySpr", 0.5f},
          {"Filter", 0.5f},
          {"Feedback", 0.0f},
          {"XFeedback", 0.0f},
          {"Wow", 0.0f}},
         {{"T", 1.0f}},
         {{"Link", 0.0f}}},
        {1,
         "glitchShift",
         "Glitch Shifter",
         0,
         {{"DryWet", 0.5f},
          {"DelayT", 0.5f},
          {"DelaySpr", 0.5f},
          {"Filter", 0.5f},
          {"Feedback", 0.0f},
          {"XFeedback", 0.0f},
          {"PShiftL", 0.5f},
          {"PShiftR", 0.5f}},
         {{"T", 1.0f}, {"L", 1.0f}},
         {{"Link", 0.0f}}},
    };
    return table;
}

// Every control's parameter, in the order the state writes them.
std::vector<QMParameter*> parametersOf(Effect& e)
{
    // Combo boxes are left out, so pitchShift's is not part of the round trip. The pointers belong
    // to the effect's controls and must not be used once that effect is gone; fetch the list again
    // after a row is rebuilt.
    std::vector<QMParameter*> all;
    for (auto* s : e.sliders)
        all.push_back(s->getParameter());
    for (auto* b : e.buttons)
        all.push_back(b->getParameter());
    for (auto* r : e.radioCombos)
        all.push_back(r->getParameter());
    return all;
}
} // namespace

TEST_F(RowFixture, DistortionAndMixingTypesComeFromTheMenuWithTheirKeysAndDefaults)
{
    for (const auto& f : facts())
    {
        SCOPED_TRACE(f.id);
        // An ASSERT here ends the whole test, not just this pass, so a wrong type number stops it
        // before the menu is used.
        ASSERT_STREQ(EffectTypeTable::find(f.type).id, f.id);
        row().clearRow();
        row().handleTypeMenuResult(f.type);
        // Lets the processing list take up the change and retired effects be collected before the
        // new one is examined.
        flush();
        ASSERT_EQ(row().getNumFrames(), 1);
        auto& e = *effectAt(0);
        EXPECT_EQ(e.getId(), f.id);
        EXPECT_EQ(e.getDisplayName(), f.displayName);
        EXPECT_EQ(e.getCategory(), f.category);
        EXPECT_FALSE(e.getHelpText().isEmpty());
        // The reverse lookup: the id must lead back to the number that created the effect.
        EXPECT_EQ(EffectTypeTable::numberForId(f.id), f.type);

        // The size is asserted first because the loop indexes both lists. A failed ASSERT leaves
        // only this lambda, so the remaining kinds of control are still checked.
        auto check = [](const std::vector<Control>& expected, const std::vector<QMParameter*>& got)
        {
            ASSERT_EQ(got.size(), expected.size());
            for (size_t i = 0; i < got.size(); ++i)
            {
                EXPECT_EQ(got[i]->xmlKey, expected[i].key);
                // Value and default are checked apart: a new effect must start at its default, and
                // the default itself must be the one listed.
                EXPECT_FLOAT_EQ(got[i]->getValue(), expected[i].defaultValue) << expected[i].key;
                EXPECT_FLOAT_EQ(got[i]->getDefaultValue(), expected[i].defaultValue) << expected[i].key;
            }
        };
        // Kept apart by kind, so a control registered as a button instead of a slider fails even
        // if its key and default are right.
        std::vector<QMParameter*> sliders, buttons, combos;
        for (auto* s : e.sliders)
            sliders.push_back(s->getParameter());
        for (auto* b : e.buttons)
            buttons.push_back(b->getParameter());
        for (auto* r : e.radioCombos)
            combos.push_back(r->getParameter());
        check(f.sliders, sliders);
        check(f.buttons, buttons);
        check(f.combos, combos);
        EXPECT_EQ(e.comboBoxes.size(), f.comboBoxes);
    }
}

TEST_F(RowFixture, DistortionAndMixingTypesRoundTripThroughASavedRow)
{
    // A fixed seed, so every run draws the same settings and a failure can be repeated.
    std::mt19937 random(29);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    row().clearRow();
    for (const auto& f : facts())
        row().addEffectOfType(f.type);
    flush();

    std::vector<std::vector<float>> values;
    for (int i = 0; i < row().getNumFrames(); ++i)
    {
        auto& e = *effectAt(i);
        std::vector<float> v;
        for (auto* p : parametersOf(e))
        {
            p->setValue(unit(random));
            // Records what the parameter reports after being set, not the raw draw, so the
            // comparison later is between two scaled values read the same way.
            v.push_back(p->getScaledValue());
        }
        values.push_back(v);
        // Gives each frame its own gain, from 0.25 for the first to 0.90 for the fourteenth, so
        // faders restored to the wrong frame are noticed and none reaches the clamp at 1.
        e.getOutputMeter().setValue(0.25 + 0.05 * i, juce::sendNotificationSync);
    }
    // Taken by value before the row is cleared, so the saved element does not depend on the
    // effects about to go.
    const auto saved = state();
    row().clearRow();
    flush();
    row().restoreFromXml(saved, 0);
    flush();

    // Guards the indexing below, where frame i is looked up in both facts() and values.
    ASSERT_EQ(row().getNumFrames(), (int)facts().size());
    for (int i = 0; i < row().getNumFrames(); ++i)
    {
        auto& e = *effectAt(i);
        EXPECT_EQ(e.getId(), facts()[(size_t)i].id);
        // The effects are new objects after the clear, so their parameters are collected again and
        // matched by position.
        const auto restored = parametersOf(e);
        ASSERT_EQ(restored.size(), values[(size_t)i].size());
        for (size_t k = 0; k < restored.size(); ++k)
            EXPECT_FLOAT_EQ(restored[k]->getScaledValue(), values[(size_t)i][k])
                << e.getId() << " " << restored[k]->xmlKey;
        // The tolerance is finer than float precision at these gains, so a fader rounded to float
        // on the way, such as 0.3, would fail.
        EXPECT_NEAR(e.getFaderValue(), 0.25 + 0.05 * i, 1e-9) << e.getId();
    }
}
