/*
 * Builds the synthesizer's and the instrument's parameters from one fixed table. Each row carries
 * a kind, a default, flags and whatever extras that kind needs; make picks the class from the
 * kind, applies the flags and adds a modulation pin where the row asks for one. The table's order
 * is a contract with ZeziParameterIndex, whose numbers other code uses to find parameters. For
 * those numbers to hold, the processor's list must already contain its 32 macros when create
 * appends the synth rows, and createInstrumentParameters has to follow.
 */
#include "ZeziParameterList.h"

#include "QMParameterBoolean.h"
#include "QMParameterComboBox.h"
#include "QMFrequencyParameters.h"
#include "QMLevelParameters.h"
#include "QMMixParameters.h"
#include "QMPitchParameters.h"
#include "QMValueMaps.h"
#include "QMParameterScaleSelector.h"
#include "QMParameterZeziUnison.h"
#include "ZeziParameterIndex.h"

#include <array>

namespace
{
using Kind = ZeziParameterList::Kind;
using Row = ZeziParameterList::Row;
// Short names for the flag bits, to keep the rows readable. Rows join them with | and make tests
// each bit on its own.
constexpr int R0 = ZeziParameterList::notRandomizable;
constexpr int L0 = ZeziParameterList::notLockable;
constexpr int S = ZeziParameterList::separatelyRandomized;

// Saved state stores combo boxes by these texts: they are part of the state format.
constexpr std::array<const char*, 26> oscillatorModes = {
    "The Forms",     "Ringo",       "Wavefold",        "Harmonic",    "2-Op Feedback", "3-Op Split",
    "4-Op Parallel", "Supersine",   "Supersaw",        "Supersquare", "Smokestack",    "Superliminal",
    "VOSIM",         "Pulsar",      "SumSyn",          "Subliminal",  "Circuit Bent",  "XOR Squares",
    "Chaos",         "Simple Sine", "Simple Triangle", "Simple Saw",  "Simple Square", "Noise",
    "Dust",          "Crackle"};
// Past "Off", the item at index i reads i + 1, so index and voice count differ by one.
constexpr std::array<const char*, 8> unisonVoices = {"Off", "2", "3", "4", "5", "6", "7", "8"};
constexpr std::array<const char*, 8> mixerModes = {"Linear XFade", "Equal XFade", "Min-Max", "Ring Mod",
                                                   "Compare",      "Terrain",     "Bitter",  "Ash"};
// The rows hold spans into these arrays rather than copies, so the arrays need static storage.
// Their length also becomes the item count of the combo box.
constexpr std::array<const char*, 15> filterTypes = {
    "LP12",        "HP12",        "BP12",        "MS LP",       "MS HP",
    "Acid LP",     "Ladder LP12", "Ladder LP24", "Ladder HP12", "Ladder HP24",
    "Ladder BP12", "Ladder BP24", "SVF LP12",    "SVF HP24",    "SVF BP24"};

// The two maps belong together: from turns the position into the scaled value, and to takes a
// typed number in the unit shown. The envelope times pair mapEnvelopeTime with unmapCube20, which
// inverts the cube but not its 2 ms floor; their default of 0.33471647 comes out at 0.75 s.
Row plain(const char* name, const char* key, float def, QMParameter::MapFunction from,
          QMParameter::MapFunction to, bool pin)
{
    return {name, key, Kind::plain, def, 0, pin, from, to};
}
// Combo boxes start from a normalised default of 0 and get no modulation pin.
Row combo(const char* name, const char* key, std::span<const char* const> items, int flags = 0)
{
    return {name, key, Kind::comboBox, 0.0f, flags, false, nullptr, nullptr, items};
}
// The empty braces fill the items field so that the final 2 lands in octaves.
Row pitch(const char* name, const char* key)
{
    return {name, key, Kind::quantizedPitch, 0.5f, S, true, nullptr, nullptr, {}, 2};
}
// For kinds that need neither maps, items nor octaves from the table; those fields keep the
// defaults of Row. The flags come last here so that they can be omitted, whereas in Row they stand
// before the pin.
Row of(Kind kind, const char* name, const char* key, float def, bool pin, int flags = 0)
{
    return {name, key, kind, def, flags, pin};
}

// The row at position i becomes parameter 32 + i: position 7, "Osc 1 Mode", is osc1Mode = 39. A
// row that is added, removed or moved needs the same change in the enum, or code that reads by
// index gets a different parameter.
const Row rows[] = {
    // 32..38: amplitude envelope
    plain("Attack", "Attack", 0.33471647f, mapEnvelopeTime, unmapCube20, true),
    plain("Attack Curve", "Attack_Curve", 0.2f, mapCurve, unmapCurve, false),
    plain("Decay", "Decay", 0.33471647f, mapEnvelopeTime, unmapCube20, true),
    plain("Decay Curve", "Decay_Curve", 0.8f, mapCurveInverted, unmapCurveInverted, false),
    plain("Sustain", "Sustain", 0.65f, mapPassThrough, mapPassThrough, true),
    plain("Release", "Release", 0.5f, mapEnvelopeTime, unmapCube20, true),
    plain("Release Curve", "Release_Curve", 0.8f, mapCurveInverted, unmapCurveInverted, false),
    // 39..57: oscillator 1
    combo("Osc 1 Mode", "Osc1Mode", oscillatorModes),
    pitch("Osc 1 Tune", "Osc1Tune"),
    pitch("Sub 1 Tune", "Sub1Tune"),
    of(Kind::percent, "Osc 1 Ctrl 1", "Osc1Ctrl1", 0.5f, true),
    of(Kind::percent, "Osc 1 Ctrl 2", "Osc1Ctrl2", 0.5f, true),
    of(Kind::percent, "Osc 1 Ctrl 3", "Osc1Ctrl3", 0.5f, true),
    of(Kind::scaleSelector, "Quantize Osc 1", "QuantOsc1", 0.04f, false),
    of(Kind::scaleSelector, "Quantize Sub 1", "QuantSub1", 0.04f, false),
    of(Kind::pan, "Osc 1 Pan", "Osc1Pan", 0.5f, true),
    of(Kind::boolean, "Osc 1 Stereo", "O1Stereo", 0.0f, false),
    of(Kind::boolean, "Osc 1 Enabled", "O1Enable", 1.0f, false, R0 | L0),
    of(Kind::boolean, "Osc 1 Drift", "O1Drift", 0.0f, false),
    combo("Osc 1 Uni Voices", "O1UniNum", unisonVoices),
    of(Kind::unison, "Osc 1 Uni Tune", "O1UniTune", 0.0f, true),
    of(Kind::unison, "Osc 1 Uni Sub", "O1UniSub", 0.0f, true),
    of(Kind::unison, "Osc 1 Uni Ctrl 1", "O1UniP1", 0.0f, true),
    of(Kind::unison, "Osc 1 Uni Ctrl 2", "O1UniP2", 0.0f, true),
    of(Kind::unison, "Osc 1 Uni Ctrl 3", "O1UniP3", 0.0f, true),
    of(Kind::unison, "Osc 1 Uni Pan", "O1UniPan", 0.0f, true),
    // 58..76: oscillator 2
    combo("Osc 2 Mode", "Osc2Mode", oscillatorModes),
    pitch("Osc 2 Tune", "Osc2Tune"),
    pitch("Sub 2 Tune", "Sub2Tune"),
    of(Kind::percent, "Osc 2 Ctrl 1", "Osc2Ctrl1", 0.5f, true),
    of(Kind::percent, "Osc 2 Ctrl 2", "Osc2Ctrl2", 0.5f, true),
    of(Kind::percent, "Osc 2 Ctrl 3", "Osc2Ctrl3", 0.5f, true),
    of(Kind::scaleSelector, "Quantize Osc 2", "QuantOsc2", 0.04f, false),
    of(Kind::scaleSelector, "Quantize Sub 2", "QuantSub2", 0.04f, false),
    of(Kind::pan, "Osc 2 Pan", "Osc2Pan", 0.5f, true),
    of(Kind::boolean, "Osc 2 Stereo", "O2Stereo", 0.0f, false),
    of(Kind::boolean, "Osc 2 Enabled", "O2Enable", 0.0f, false, R0 | L0),
    of(Kind::boolean, "Osc 2 Drift", "O2Drift", 0.0f, false),
    combo("Osc 2 Uni Voices", "O2UniNum", unisonVoices),
    of(Kind::unison, "Osc 2 Uni Tune", "O2UniTune", 0.0f, true),
    of(Kind::unison, "Osc 2 Uni Sub", "O2UniSub", 0.0f, true),
    of(Kind::unison, "Osc 2 Uni Ctrl 1", "O2UniP1", 0.0f, true),
    of(Kind::unison, "Osc 2 Uni Ctrl 2", "O2UniP2", 0.0f, true),
    of(Kind::unison, "Osc 2 Uni Ctrl 3", "O2UniP3", 0.0f, true),
    of(Kind::unison, "Osc 2 Uni Pan", "O2UniPan", 0.0f, true),
    // 77..91: mixer, filter and output
    combo("Mix Mode", "MixMode", mixerModes),
    of(Kind::percent, "Mix Special", "MixSpecial", 0.5f, true),
    of(Kind::percent, "Gain 1", "Gain1", 1.0f, true),
    of(Kind::percent, "Gain 2", "Gain2", 1.0f, true),
    combo("Filter Mode", "FiltMode", filterTypes, S),
    of(Kind::boolean, "Enabled Drive", "DriveOn", 0.0f, false, R0),
    of(Kind::percent, "Filter Drive", "Drive", 0.5f, true),
    {"Cutoff", "Cutoff", Kind::filter, 1.0f, 0, true, nullptr, nullptr, {}, 0, 2}, // never "OFF"
    of(Kind::resonance, "Resonance", "Res", 0.0f, true),
    of(Kind::boolean, "Filter Invert", "Invert", 0.0f, false, R0),
    of(Kind::boolean, "Filter Enabled", "FEnable", 1.0f, false, R0 | L0),
    of(Kind::pan, "Pan", "Pan", 0.5f, true),
    {"Out Gain", "OutGain", Kind::gain, 0.7f, 0, true, mapOutputGain, unmapOutputGain},
    of(Kind::percent, "DUZOR Mix", "DUZORMix", 1.0f, true),
    of(Kind::boolean, "Soft Clip", "SoftClip", 0.0f, false, R0 | L0),
    // 92..95: instrument level
    of(Kind::percent, "Legato", "Legato", 0.0f, false),
    {"Master Transpose", "Transpose", Kind::pitchShiftFree, 0.5f, R0, false, nullptr, nullptr, {}, 4},
    of(Kind::boolean, "Randomize Unison Phase", "RandUniPhz", 1.0f, false),
    of(Kind::boolean, "Legato Modulators", "LegatoMod", 1.0f, false),
};

// Checks the number of rows, 60 + 4, but not their order: two swapped rows still compile.
static_assert(std::size(rows) == ZeziParameterIndex::numSynth + ZeziParameterIndex::numInstrument);

// Allocates the object for a row and hands it to the caller, who has to take ownership. A new Kind
// needs a case here, because make uses the result without testing for null.
QMParameter* makeKind(const Row& row)
{
    switch (row.kind)
    {
    case Kind::plain:
        return new QMParameter(row.name, row.defaultValue, row.from0to1, row.to0to1, "", row.xmlKey);
    case Kind::comboBox:
    {
        // The constructor takes only the number of items, so the texts have to be filled in
        // afterwards, in table order.
        auto* combo = new QMParameterComboBox(row.name, row.defaultValue, static_cast<int>(row.items.size()),
                                              row.xmlKey);
        for (size_t i = 0; i < row.items.size(); ++i)
            combo->setItemText(static_cast<int>(i), row.items[i]);
        return combo;
    }
    // The row's default is not passed on for this kind, nor for unison, pan and the two pitch
    // kinds. Editing it in the table does not reach the object built here.
    case Kind::scaleSelector:
        return new QMParameterScaleSelector(row.name, row.xmlKey);
    case Kind::boolean:
        return new QMParameterBoolean(row.name, row.defaultValue, "", row.xmlKey);
    case Kind::unison:
        return new QMParameterZeziUnison(row.name, row.xmlKey);
    case Kind::percent:
        return new QMParameterPercent(row.name, row.defaultValue, row.xmlKey);
    case Kind::pan:
        return new QMParameterPan(row.name, row.xmlKey);
    case Kind::quantizedPitch:
        return new QMQuantizedPitchParam(row.name, row.xmlKey, row.octaves);
    case Kind::pitchShiftFree:
    {
        auto* shift = new QMPitchShiftParam(row.name, row.xmlKey, row.octaves);
        // Free shifting is a setting of the class rather than a class of its own, so it is applied
        // after construction.
        shift->setQuantised(false);
        return shift;
    }
    case Kind::filter:
    {
        auto* filter = new QMParameterFilter(row.name, row.xmlKey, row.defaultValue);
        // The mode is not a constructor argument either; the Cutoff row supplies it as its last
        // field.
        filter->setFilterMode(row.filterMode);
        return filter;
    }
    case Kind::resonance:
        return new QMParameterResonance(row.name, row.defaultValue, row.xmlKey);
    case Kind::gain:
        return new QMParameterGain(row.name, row.xmlKey, row.defaultValue, row.from0to1, row.to0to1);
    }
    // Reached only by a kind without a case above. Debug builds stop here, while release builds go
    // on and return null.
    jassertfalse;
    return nullptr;
}
} // namespace

// The span points into the static table and can be kept. The rows come from ordinary function
// calls and may be filled in during start-up, so static initialisers in other source files must
// not read them.
std::span<const Row> ZeziParameterList::getRows()
{
    return rows;
}

std::span<const Row> ZeziParameterList::getSynthRows()
{
    return getRows().first(ZeziParameterIndex::numSynth);
}

// Starts where getSynthRows ends, at position 60, and runs to the end of the table, which leaves
// four rows.
std::span<const Row> ZeziParameterList::getInstrumentRows()
{
    return getRows().subspan(ZeziParameterIndex::numSynth);
}

// Each flag only switches a property away from what the class has set, so a row without flags
// keeps the behaviour of its class. The caller receives the new object as a raw pointer.
QMParameter* ZeziParameterList::make(const Row& row, ModulationPinRegistry* pins)
{
    auto* parameter = makeKind(row);
    // Separate tests rather than a chain, because bits are combined: R0 | L0 makes a parameter
    // neither randomizable nor lockable.
    if (row.flags & notRandomizable)
        parameter->randomizable = false;
    if (row.flags & notLockable)
        parameter->lockable = false;
    if (row.flags & separatelyRandomized)
        parameter->separatelyRandomized = true;
    // The registry is used for rows with a pin only, so null will do for rows without one.
    if (row.pin)
        parameter->createModulationPin(pins, pinX, pinY);
    return parameter;
}

// Appends and never clears, so the index of each parameter depends on what the list already holds:
// with 32 macros in place, Attack lands at 32 and Soft Clip at 91.
void ZeziParameterList::create(std::vector<QMParameter*>& parameters, ModulationPinRegistry* pins)
{
    const auto synth = getSynthRows();
    // Room for the whole batch is reserved up front, so the loop below does not reallocate the
    // list.
    parameters.reserve(parameters.size() + synth.size());
    for (const auto& row : synth)
        parameters.push_back(make(row, pins));
}

QMInstrumentParameters createInstrumentParameters(std::vector<QMParameter*>& parameters)
{
    QMInstrumentParameters created;
    // Pairs each field with a row by position, so this order has to match the last four rows of
    // the table: Legato, Master Transpose, Randomize Unison Phase, Legato Modulators. A further
    // instrument row needs a slot here as well, since the loop below runs over the rows and not
    // over the slots.
    QMParameter** slots[] = {&created.legato, &created.transpose, &created.randomUnisonPhase,
                             &created.legatoModulators};
    const auto rowsOfInstrument = ZeziParameterList::getInstrumentRows();
    // None of these rows asks for a pin, which is why make gets no registry.
    for (size_t i = 0; i < rowsOfInstrument.size(); ++i)
    {
        *slots[i] = ZeziParameterList::make(rowsOfInstrument[i], nullptr);
        parameters.push_back(*slots[i]);
    }
    // The returned fields and the list entries are the same pointers, so each object must be
    // deleted through one of them only.
    return created;
}
