/*
 * Keeps the fixed facts about the modulator types in one array ordered by type number, with a
 * second array that arranges some of those numbers into menu groups. Lookups by number or by saved
 * id end in a valid row, because both fall back to the Sine LFO. A menu group holds only numbers,
 * so its item texts come from the matching rows.
 */
#include "modulation/modulators/ModulatorTypeTable.h"

namespace ModulatorTypeTable
{
// The row for type n must stay at position n - 1, because find() goes by position and never checks
// the type field: type 13 reads entries[12]. Rows without a menu place hold nullptr for group and
// entry, so test those before building a string.
const std::array<Entry, numTypes> entries{{
    {1, "comparator", "Comparator", "Analyzers", "Comparator", 0, false},
    {2, "inputFollower", "Follower", "Analyzers", "Input Follower", 0, true},
    {3, "scope", "Scope", "Analyzers", "Scope", 2, false},
    {4, "spectralFollower", "Spectral Follower", "Analyzers", "Spectral Follower", 0, true},
    {5, "metamod", "Meta", "Controllers", "Meta", 0, false},
    {6, "lightpad", "ROLI Lightpad", "Controllers", "ROLI Lightpad", 4, true},
    {7, "xyMod", "XY Pad", "Controllers", "XY Pad", 2, false},
    {8, "admod", "AD", "Envelopes", "AD", 0, false},
    {9, "adsrmod", "ADSR", "Envelopes", "ADSR", 0, false},
    {10, "sine", "Sine LFO", "LFOs", "Sine LFO", 0, false},
    {11, "saw", "Saw/Tri LFO", "LFOs", "Saw/Tri LFO", 0, false},
    {12, "square", "Square LFO", "LFOs", "Square LFO", 0, false},
    {13, "exponent", "Exponent", "Modifiers", "Exponent", 0, false},
    {14, "logicMix", "Logic Mix", "Modifiers", "Logic Mix", 5, false},
    {15, "chaos", "Chaos", "Random Sources", "Chaos", 0, false},
    {16, "loopingrandom", "Looping Random", "Random Sources", "Looping Random", 0, false},
    {17, "probGate", "Probability Gate", "Random Sources", "Probability Gate", 2, false},
    {18, "shnoise", "S+H Noise", "Random Sources", "S+H Noise", 0, false},
    {19, "gateSeq", "Gate Sequencer", "Sequencers", "Gate Sequencer", 2, false},
    {20, "step", "Step Sequencer", "Sequencers", "Step Sequencer", 0, false},
    {21, "macro", "Macro", nullptr, nullptr, 32, true},
    {22, "masteradsr", "Master ADSR", nullptr, nullptr, 0, false},
    {23, "midiin", "MIDI Input", nullptr, nullptr, 9, false},
    {24, "mpe", "MPE In", nullptr, nullptr, 0, false},
}};

// The LFOs are listed "Saw/Tri", "Sine", "Square"; every other group in type order.
const std::array<MenuGroup, 7> menuGroups{{
    {"Analyzers", {1, 2, 3, 4}},
    {"Controllers", {5, 6, 7, 0}},
    {"Envelopes", {8, 9, 0, 0}},
    {"LFOs", {11, 10, 12, 0}},
    {"Modifiers", {13, 14, 0, 0}},
    {"Random Sources", {15, 16, 17, 18}},
    {"Sequencers", {19, 20, 0, 0}},
}};

const Entry& find(int type)
{
    // The check comes before the subtraction, as type 0 would otherwise turn into -1 and then a
    // huge size_t index.
    if (type < 1 || type > numTypes)
        type = sineLfo;
    return entries[(size_t)(type - 1)];
}

int typeForId(const juce::String& id)
{
    // The comparison is exact and case-sensitive, so changing an id string makes elements saved
    // under the old one resolve to type 10.
    for (const auto& e : entries)
        if (id == e.id)
            return e.type;
    return sineLfo;
}

// A null menu group is no substitute for this test: "mpe" has one too, yet gives false here.
bool isRowOwnedId(const juce::String& id)
{
    return id == "macro" || id == "masteradsr" || id == "midiin";
}
} // namespace ModulatorTypeTable
