#pragma once

#include <juce_core/juce_core.h>

#include <array>

// The 24 modulator types by number: the id a modulator is saved under, its display name, where the add
// menu lists it, and its fixed outputs.
namespace ModulatorTypeTable
{
struct Entry
{
    int type;
    const char* id;
    const char* name;
    const char* group; // add-menu group; nullptr for the types the row makes itself
    const char* entry; // add-menu item text
    int numOutputs;    // 0: one shared value
    bool monoOnly;     // the type has no mono/poly switch
};

constexpr int numTypes = 24;
constexpr int numMenuTypes = 20;
constexpr int sineLfo = 10;
constexpr int macro = 21;
constexpr int masterAdsr = 22;
constexpr int midiInput = 23;

// Indexed by type - 1.
extern const std::array<Entry, numTypes> entries;

// The entry of a type number; the Sine LFO's for any number outside 1-24.
const Entry& find(int type);
// The type number saved under an id; the Sine LFO's for an unknown or empty id.
int typeForId(const juce::String& id);
// The types that the row makes itself and whose frames the user can neither move, copy, remove nor retype.
bool isRowOwnedId(const juce::String& id);
// The add menu's groups in order, each with its type numbers in menu order.
struct MenuGroup
{
    const char* name;
    std::array<int, 4> types; // 0 ends a shorter group
};
extern const std::array<MenuGroup, 7> menuGroups;
} // namespace ModulatorTypeTable
