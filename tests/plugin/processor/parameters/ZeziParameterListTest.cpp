/*
 * Builds the parameter list in the order the processor uses and compares it with a hand-written
 * table of names, keys, types, defaults, texts and flags. The list index ties everything together:
 * the table, the index constants and the instrument pointers all refer to the same positions, so
 * an inserted or moved parameter shows up as a mismatch. A counting pin registry stands in for the
 * modulation row, and passing null builds the list without pins. Later tests cover combo box
 * items, the instrument group, value ranges and randomisation.
 */
#include "processor/parameters/ModulationPinBase.h"
#include "processor/parameters/ModulationPinRegistry.h"
#include "processor/parameters/QMFrequencyParameters.h"
#include "processor/parameters/QMLevelParameters.h"
#include "processor/parameters/QMMixParameters.h"
#include "processor/parameters/QMParameterBoolean.h"
#include "processor/parameters/QMParameterComboBox.h"
#include "processor/parameters/QMParameterModulation.h"
#include "processor/parameters/QMParameterScaleSelector.h"
#include "processor/parameters/QMParameterZeziUnison.h"
#include "processor/parameters/QMPitchParameters.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "processor/parameters/ZeziParameterList.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace
{
// Supplies real pins and counts the requests, so a test can tell how many parameters asked for
// one.
class CountingPinRegistry : public ModulationPinRegistry
{
public:
    std::unique_ptr<ModulationPinBase> createMainPin() override
    {
        // Ownership of the pin passes to the caller; the registry keeps only the count.
        ++created;
        return std::make_unique<ModulationPinBase>();
    }
    void removePin(ModulationPinBase*) override { ++removed; }

    int created = 0;
    int removed = 0;
};

// The processor's list as its initialisation builds it: macros, the synthesizer's table, the instrument
// level. The test owns the parameters.
struct Roster
{
    // The registry may be null, in which case no parameter gets a pin. When it is not null, it
    // must outlive this object, whose parameters were built with it.
    explicit Roster(ModulationPinRegistry* pins)
    {
        // The three calls append in turn, and their order fixes the indices: macros at 0 to 31,
        // synthesizer at 32 to 91, instrument at 92 to 95.
        createMacroParameters(list);
        ZeziParameterList::create(list, pins);
        instrument = createInstrumentParameters(list);
        // Ownership is taken once the list is complete, and each pointer is wrapped exactly once;
        // a second wrap would delete the parameter twice.
        for (auto* p : list)
            owned.emplace_back(p);
    }

    // Plain pointers for lookup by index; the parameters live as long as the vector below.
    std::vector<QMParameter*> list;
    std::vector<std::unique_ptr<QMParameter>> owned;
    // Points at four of the parameters already in the list, and owns nothing.
    QMInstrumentParameters instrument;
};

// One value for each concrete parameter class the table expects, so that a row can name a type in
// one word.
enum class K
{
    plain,
    combo,
    scale,
    boolean,
    unison,
    percent,
    pan,
    qpitch,
    shift,
    filter,
    res,
    gain
};

// Compares the exact dynamic type, which dynamic_cast would not do: a percent parameter must not
// pass as a plain QMParameter just because it derives from it. The pointer must not be null, since
// typeid on a dereferenced null pointer throws.
bool isKind(const QMParameter* p, K k)
{
    switch (k)
    {
    case K::plain:
        return typeid(*p) == typeid(QMParameter);
    case K::combo:
        return typeid(*p) == typeid(QMParameterComboBox);
    case K::scale:
        return typeid(*p) == typeid(QMParameterScaleSelector);
    case K::boolean:
        return typeid(*p) == typeid(QMParameterBoolean);
    case K::unison:
        return typeid(*p) == typeid(QMParameterZeziUnison);
    case K::percent:
        return typeid(*p) == typeid(QMParameterPercent);
    case K::pan:
        return typeid(*p) == typeid(QMParameterPan);
    case K::qpitch:
        return typeid(*p) == typeid(QMQuantizedPitchParam);
    case K::shift:
        return typeid(*p) == typeid(QMPitchShiftParam);
    case K::filter:
        return typeid(*p) == typeid(QMParameterFilter);
    case K::res:
        return typeid(*p) == typeid(QMParameterResonance);
    case K::gain:
        return typeid(*p) == typeid(QMParameterGain);
    }
    // Reached only by a value outside the enumerators, and needed so that each path returns.
    return false;
}

// Separate bits, so a row can combine them. R0 expects randomizable to be false, L0 expects
// lockable to be false, and S expects separatelyRandomized to be true. R0 | L0 is 3 and leaves S
// unset.
constexpr int R0 = 1, L0 = 2, S = 4;

// One row of the expected roster. Default and scaled value are listed side by side to pin the
// curve between them: Attack stores 0.33471647, and 20 times its cube is 0.75 s. The attack curve
// at 0.2 and the decay curve at 0.8 both read -3.6 because the second runs the other way. A scale
// selector's 0.04 is 1/25, which is item 1, "Chromatic".
struct Expected
{
    // Position in the full list, macros included, so the first row is 32 and not 0.
    int index;
    const char* name;
    const char* key;
    K kind;
    // Normalised knob position from 0 to 1, before any curve.
    float defaultValue;
    float scaled; // what the DSP reads at the default
    // Compared exactly, down to the space at the end of texts such as "0.750 ".
    const char* text;
    // Whether the parameter can be modulated; rows with true must add up to the pin count tested
    // below.
    bool pin;
    // Zero suits most rows, which can then leave it out: randomizable, lockable and not drawn
    // separately.
    int flags = 0;
};

// clang-format off
const Expected roster[] = {
    {32, "Attack", "Attack", K::plain, 0.33471647f, 0.75f, "0.750 ", true},
    {33, "Attack Curve", "Attack_Curve", K::plain, 0.2f, -3.6f, "-3.600 ", false},
    {34, "Decay", "Decay", K::plain, 0.33471647f, 0.75f, "0.750 ", true},
    {35, "Decay Curve", "Decay_Curve", K::plain, 0.8f, -3.6f, "-3.600 ", false},
    {36, "Sustain", "Sustain", K::plain, 0.65f, 0.65f, "0.650 ", true},
    {37, "Release", "Release", K::plain, 0.5f, 2.5f, "2.500 ", true},
    {38, "Release Curve", "Release_Curve", K::plain, 0.8f, -3.6f, "-3.600 ", false},
    {39, "Osc 1 Mode", "Osc1Mode", K::combo, 0.0f, 0.0f, "The Forms", false},
    {40, "Osc 1 Tune", "Osc1Tune", K::qpitch, 0.5f, 1.0f, "0.0 st", true, S},
    {41, "Sub 1 Tune", "Sub1Tune", K::qpitch, 0.5f, 1.0f, "0.0 st", true, S},
    {42, "Osc 1 Ctrl 1", "Osc1Ctrl1", K::percent, 0.5f, 0.5f, "50.0%", true},
    {43, "Osc 1 Ctrl 2", "Osc1Ctrl2", K::percent, 0.5f, 0.5f, "50.0%", true},
    {44, "Osc 1 Ctrl 3", "Osc1Ctrl3", K::percent, 0.5f, 0.5f, "50.0%", true},
    {45, "Quantize Osc 1", "QuantOsc1", K::scale, 0.04f, 1.0f, "Chromatic", false},
    {46, "Quantize Sub 1", "QuantSub1", K::scale, 0.04f, 1.0f, "Chromatic", false},
    {47, "Osc 1 Pan", "Osc1Pan", K::pan, 0.5f, 0.0f, "Center", true},
    {48, "Osc 1 Stereo", "O1Stereo", K::boolean, 0.0f, 0.0f, "Disabled", false},
    {49, "Osc 1 Enabled", "O1Enable", K::boolean, 1.0f, 1.0f, "Enabled", false, R0 | L0},
    {50, "Osc 1 Drift", "O1Drift", K::boolean, 0.0f, 0.0f, "Disabled", false},
    {51, "Osc 1 Uni Voices", "O1UniNum", K::combo, 0.0f, 0.0f, "Off", false},
    {52, "Osc 1 Uni Tune", "O1UniTune", K::unison, 0.0f, 0.0f, "0.0%", true},
    {53, "Osc 1 Uni Sub", "O1UniSub", K::unison, 0.0f, 0.0f, "0.0%", true},
    {54, "Osc 1 Uni Ctrl 1", "O1UniP1", K::unison, 0.0f, 0.0f, "0.0%", true},
    {55, "Osc 1 Uni Ctrl 2", "O1UniP2", K::unison, 0.0f, 0.0f, "0.0%", true},
    {56, "Osc 1 Uni Ctrl 3", "O1UniP3", K::unison, 0.0f, 0.0f, "0.0%", true},
    {57, "Osc 1 Uni Pan", "O1UniPan", K::unison, 0.0f, 0.0f, "0.0%", true},
    {58, "Osc 2 Mode", "Osc2Mode", K::combo, 0.0f, 0.0f, "The Forms", false},
    {59, "Osc 2 Tune", "Osc2Tune", K::qpitch, 0.5f, 1.0f, "0.0 st", true, S},
    {60, "Sub 2 Tune", "Sub2Tune", K::qpitch, 0.5f, 1.0f, "0.0 st", true, S},
    {61, "Osc 2 Ctrl 1", "Osc2Ctrl1", K::percent, 0.5f, 0.5f, "50.0%", true},
    {62, "Osc 2 Ctrl 2", "Osc2Ctrl2", K::percent, 0.5f, 0.5f, "50.0%", true},
    {63, "Osc 2 Ctrl 3", "Osc2Ctrl3", K::percent, 0.5f, 0.5f, "50.0%", true},
    {64, "Quantize Osc 2", "QuantOsc2", K::scale, 0.04f, 1.0f, "Chromatic", false},
    {65, "Quantize Sub 2", "QuantSub2", K::scale, 0.04f, 1.0f, "Chromatic", false},
    {66, "Osc 2 Pan", "Osc2Pan", K::pan, 0.5f, 0.0f, "Center", true},
    {67, "Osc 2 Stereo", "O2Stereo", K::boolean, 0.0f, 0.0f, "Disabled", false},
    {68, "Osc 2 Enabled", "O2Enable", K::boolean, 0.0f, 0.0f, "Disabled", false, R0 | L0},
    {69, "Osc 2 Drift", "O2Drift", K::boolean, 0.0f, 0.0f, "Disabled", false},
    {70, "Osc 2 Uni Voices", "O2UniNum", K::combo, 0.0f, 0.0f, "Off", false},
    {71, "Osc 2 Uni Tune", "O2UniTune", K::unison, 0.0f, 0.0f, "0.0%", true},
    {72, "Osc 2 Uni Sub", "O2UniSub", K::unison, 0.0f, 0.0f, "0.0%", true},
    {73, "Osc 2 Uni Ctrl 1", "O2UniP1", K::unison, 0.0f, 0.0f, "0.0%", true},
    {74, "Osc 2 Uni Ctrl 2", "O2UniP2", K::unison, 0.0f, 0.0f, "0.0%", true},
    {75, "Osc 2 Uni Ctrl 3", "O2UniP3", K::unison, 0.0f, 0.0f, "0.0%", true},
    {76, "Osc 2 Uni Pan", "O2UniPan", K::unison, 0.0f, 0.0f, "0.0%", true},
    {77, "Mix Mode", "MixMode", K::combo, 0.0f, 0.0f, "Linear XFade", false},
    {78, "Mix Special", "MixSpecial", K::percent, 0.5f, 0.5f, "50.0%", true},
    {79, "Gain 1", "Gain1", K::percent, 1.0f, 1.0f, "100%", true},
    {80, "Gain 2", "Gain2", K::percent, 1.0f, 1.0f, "100%", true},
    {81, "Filter Mode", "FiltMode", K::combo, 0.0f, 0.0f, "LP12", false, S},
    {82, "Enabled Drive", "DriveOn", K::boolean, 0.0f, 0.0f, "Disabled", false, R0},
    {83, "Filter Drive", "Drive", K::percent, 0.5f, 0.5f, "50.0%", true},
    {84, "Cutoff", "Cutoff", K::filter, 1.0f, 20000.0f, "20.0kHz", true},
    {85, "Resonance", "Res", K::res, 0.0f, 1.0f, "0.0%", true},
    {86, "Filter Invert", "Invert", K::boolean, 0.0f, 0.0f, "Disabled", false, R0},
    {87, "Filter Enabled", "FEnable", K::boolean, 1.0f, 1.0f, "Enabled", false, R0 | L0},
    {88, "Pan", "Pan", K::pan, 0.5f, 0.0f, "Center", true},
    {89, "Out Gain", "OutGain", K::gain, 0.7f, 1.0f, "0 dB", true},
    {90, "DUZOR Mix", "DUZORMix", K::percent, 1.0f, 1.0f, "100%", true},
    {91, "Soft Clip", "SoftClip", K::boolean, 0.0f, 0.0f, "Disabled", false, R0 | L0},
    {92, "Legato", "Legato", K::percent, 0.0f, 0.0f, "0.0%", false},
    {93, "Master Transpose", "Transpose", K::shift, 0.5f, 1.0f, "0.0 st", false, R0},
    {94, "Randomize Unison Phase", "RandUniPhz", K::boolean, 1.0f, 1.0f, "Enabled", false},
    {95, "Legato Modulators", "LegatoMod", K::boolean, 1.0f, 1.0f, "Enabled", false},
};
// clang-format on
} // namespace

TEST(ZeziParameterList, RosterMatchesNamesKeysKindsDefaultsAndTexts)
{
    // Declared before the roster, so it is destroyed after the parameters that received its
    // address.
    CountingPinRegistry pins;
    Roster r(&pins);
    // Both sizes are asserted before any indexing; with a shorter list the loops below would read
    // past the end.
    ASSERT_EQ(r.list.size(), 96u);
    ASSERT_EQ(std::size(roster), 64u);

    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(r.list[(size_t)i]->getName(100), "Macro " + juce::String(i + 1));

    std::set<juce::String> names, keys;
    for (const auto& e : roster)
    {
        // Adds the row's name to each failure in this pass, as the checks themselves do not print
        // it.
        SCOPED_TRACE(e.name);
        auto* p = r.list[(size_t)e.index];
        EXPECT_TRUE(isKind(p, e.kind));
        EXPECT_EQ(p->getName(1024), e.name);
        EXPECT_EQ(p->paramID, e.name);
        EXPECT_EQ(p->xmlKey, e.key);
        EXPECT_FLOAT_EQ(p->getDefaultValue(), e.defaultValue);
        EXPECT_FLOAT_EQ(p->getValue(), e.defaultValue);
        EXPECT_NEAR(p->getScaledValue(), e.scaled, 1e-5f);
        // A fresh pin contributes nothing, so modulated and plain values agree whether or not the
        // row has one.
        EXPECT_NEAR(p->getModulatedValue(), e.scaled, 1e-5f);
        EXPECT_EQ(p->getText(p->getDefaultValue(), 1024), e.text);
        EXPECT_EQ(p->getCurrentValueText(1024), e.text);
        EXPECT_EQ(p->getModulationPin() != nullptr, e.pin);
        // R0 and L0 mark exceptions and are tested against zero, while S marks a property and is
        // tested the other way round.
        EXPECT_EQ(p->randomizable, (e.flags & R0) == 0);
        EXPECT_EQ(p->lockable, (e.flags & L0) == 0);
        EXPECT_EQ(p->separatelyRandomized, (e.flags & S) != 0);
        EXPECT_TRUE(p->isAutomatable());
        // Hosts that ask for a short title never get an empty one.
        EXPECT_FALSE(p->getName(4).isEmpty());
        names.insert(p->getName(1024));
        keys.insert(p->xmlKey);
    }
    // Hosts and saved state tell the parameters apart by these.
    EXPECT_EQ(names.size(), std::size(roster));
    // A set drops duplicates, so one repeated key would leave 63 entries instead of 64.
    EXPECT_EQ(keys.size(), std::size(roster));
}

TEST(ZeziParameterList, PinsSitOnTheThirtySevenModulatableParameters)
{
    CountingPinRegistry pins;
    Roster r(&pins);
    // Equals the number of rows marked with a pin. The macros are built in the same roster, so a
    // pin on one of them would push the count above 37.
    EXPECT_EQ(pins.created, 37);
    // Building must not create a pin and then throw it away again.
    EXPECT_EQ(pins.removed, 0);
    for (const auto& e : roster)
    {
        if (!e.pin)
            continue;
        auto* pin = r.list[(size_t)e.index]->getModulationPin();
        ASSERT_NE(pin, nullptr) << e.name;
        // The pin carries its parameter's key, not its display name.
        EXPECT_EQ(pin->getParameterXmlName(), e.key);
        EXPECT_EQ(pin->getRelativeX(), 0.5f);
        EXPECT_EQ(pin->getRelativeY(), 0.95f);
    }

    // Without a modulation row nothing gets a pin.
    Roster bare(nullptr);
    for (auto* p : bare.list)
        EXPECT_EQ(p->getModulationPin(), nullptr);
}

TEST(ZeziParameterList, ComboBoxItemsAreTheSavedTexts)
{
    // Item lists do not depend on pins, so the roster is built without a registry.
    Roster r(nullptr);
    // Both text and order matter. With 26 entries, item i sits at i / 25, so adding or moving one
    // shifts the positions of others, while a changed spelling breaks the lookup by text.
    const juce::StringArray oscillators{
        "The Forms",     "Ringo",       "Wavefold",        "Harmonic",    "2-Op Feedback", "3-Op Split",
        "4-Op Parallel", "Supersine",   "Supersaw",        "Supersquare", "Smokestack",    "Superliminal",
        "VOSIM",         "Pulsar",      "SumSyn",          "Subliminal",  "Circuit Bent",  "XOR Squares",
        "Chaos",         "Simple Sine", "Simple Triangle", "Simple Saw",  "Simple Square", "Noise",
        "Dust",          "Crackle"};
    const juce::StringArray voices{"Off", "2", "3", "4", "5", "6", "7", "8"};
    const juce::StringArray mixer{"Linear XFade", "Equal XFade", "Min-Max", "Ring Mod",
                                  "Compare",      "Terrain",     "Bitter",  "Ash"};
    const juce::StringArray filters{"LP12",        "HP12",        "BP12",        "MS LP",       "MS HP",
                                    "Acid LP",     "Ladder LP12", "Ladder LP24", "Ladder HP12", "Ladder HP24",
                                    "Ladder BP12", "Ladder BP24", "SVF LP12",    "SVF HP24",    "SVF BP24"};
    struct Case
    {
        int index;
        // Points at the lists above, so that the two oscillators and the two voice counts share
        // one copy each.
        const juce::StringArray* items;
    };
    namespace I = ZeziParameterIndex;
    const Case cases[] = {{I::osc1Mode, &oscillators}, {I::osc2Mode, &oscillators},
                          {I::osc1UniNum, &voices},    {I::osc2UniNum, &voices},
                          {I::mixMode, &mixer},        {I::filterMode, &filters}};
    for (const auto& c : cases)
    {
        auto* combo = dynamic_cast<QMParameterComboBox*>(r.list[(size_t)c.index]);
        // Stops the test if the index names some other kind of parameter, before the pointer is
        // used.
        ASSERT_NE(combo, nullptr) << c.index;
        EXPECT_EQ(combo->items, *c.items) << c.index;
        EXPECT_EQ(combo->getNumSteps(), c.items->size());
        const int last = c.items->size() - 1;
        // Goes both ways for each item: position to text, then text to position. The division
        // needs at least two items; the shortest list has eight.
        for (int i = 0; i <= last; ++i)
        {
            EXPECT_EQ(combo->getText((float)i / (float)last, 1024), (*c.items)[i]);
            EXPECT_FLOAT_EQ(combo->getValueForItemText((*c.items)[i]), (float)i / (float)last);
        }
    }

    // A saved "SVF HP24" restores item 13; an unknown text restores "LP12".
    auto* filterMode = dynamic_cast<QMParameterComboBox*>(r.list[I::filterMode]);
    filterMode->setValue(filterMode->getValueForItemText("SVF HP24"));
    // A combo box's scaled value is the item number itself: position 13/14 of fifteen items reads
    // as 13.
    EXPECT_EQ(filterMode->getScaledValue(), 13.0f);
    filterMode->setValue(filterMode->getValueForItemText("Notch"));
    EXPECT_EQ(filterMode->getCurrentValueText(1024), "LP12");
}

TEST(ZeziParameterList, InstrumentParametersComeLastInTheirOrder)
{
    Roster r(nullptr);
    namespace I = ZeziParameterIndex;
    // Pointer comparison: the struct must name the very objects in the list, at the places the
    // index constants give.
    EXPECT_EQ(r.instrument.legato, r.list[I::legato]);
    EXPECT_EQ(r.instrument.transpose, r.list[I::transpose]);
    EXPECT_EQ(r.instrument.randomUnisonPhase, r.list[I::randomUnisonPhase]);
    EXPECT_EQ(r.instrument.legatoModulators, r.list[I::legatoModulators]);
    // The group's own order must match the list's from the legato index onwards, because the loop
    // steps through both together.
    const auto all = r.instrument.all();
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], r.list[(size_t)I::legato + i]);

    // Master transpose glides over four octaves without snapping to semitones.
    auto* transpose = r.instrument.transpose;
    // The knob spans 96 semitones, 48 each way, so 0.5/96 is half a semitone. With snapping on,
    // the text would show a whole number.
    transpose->setValue(0.5f + 0.5f / 96.0f); // half a semitone up
    EXPECT_EQ(transpose->getText(transpose->getValue(), 1024), "0.5 st");
    // 48 semitones up is four octaves, a ratio of 2^4 = 16.
    transpose->setValue(1.0f);
    EXPECT_FLOAT_EQ(transpose->getScaledValue(), 16.0f);
}

TEST(ZeziParameterList, FreshInstanceReadsItsDocumentedValues)
{
    Roster r(nullptr);
    namespace I = ZeziParameterIndex;
    // The cutoff shows its frequency at both ends, never "OFF".
    auto* cutoff = r.list[I::cutoff];
    EXPECT_EQ(cutoff->getText(1.0f, 1024), "20.0kHz");
    EXPECT_EQ(cutoff->getText(0.0f, 1024), "20.0Hz");
    // Out gain reaches about 2.915 at the top.
    r.list[I::outGain]->setValue(1.0f);
    // The default of 0.7 is unity gain, which leaves the part of the knob above it for boost.
    EXPECT_NEAR(r.list[I::outGain]->getScaledValue(), 2.9154519f, 1e-5f);
}

TEST(ZeziParameterList, RandomisationLeavesSwitchesAndSeparateDrawsAlone)
{
    Roster r(nullptr);
    namespace I = ZeziParameterIndex;
    // Holds the macros too, so its indices line up with the list's.
    std::vector<float> before;
    for (auto* p : r.list)
        before.push_back(p->getValue());

    // The depth is static and shared by all parameters, so it is raised to 1 for the draws and set
    // to 0.1 afterwards; otherwise later tests in the same run would randomise at full depth.
    QMParameter::randomizationDepth = 1.0f;
    // Twenty rounds give a wrongly included parameter many chances to move away from its stored
    // value.
    for (int round = 0; round < 20; ++round)
        for (auto* p : r.list)
            p->randomize();
    QMParameter::randomizationDepth = 0.1f;

    // These twelve are exactly the rows flagged R0 or S above: seven that may not be randomised
    // and five that are drawn separately. randomize() must skip both groups, so their values are
    // compared for exact equality. A new row with either flag belongs here as well.
    for (int index : {(int)I::osc1Enable, (int)I::osc2Enable, (int)I::softClip, (int)I::filterEnable,
                      (int)I::driveOn, (int)I::filterInvert, (int)I::osc1Tune, (int)I::sub1Tune,
                      (int)I::osc2Tune, (int)I::sub2Tune, (int)I::filterMode, (int)I::transpose})
        EXPECT_EQ(r.list[(size_t)index]->getValue(), before[(size_t)index])
            << r.list[(size_t)index]->getName(100);

    // Everything else is free to move.
    EXPECT_NE(r.list[I::attack]->getValue(), before[I::attack]);
}
