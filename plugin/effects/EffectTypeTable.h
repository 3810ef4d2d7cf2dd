#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The effect types of the row: number, class, id, title, menu text and category, and the categories'
// submenus and colours. Type numbers are the menus' item ids; ids are what a saved effect names.
namespace EffectTypeTable
{
constexpr int numTypes = 44;
constexpr int numCategories = 8;
// A second number for the Basic Filter that no menu offers.
constexpr int basicFilterAlias = 45;
constexpr int basicFilter = 21;
constexpr int combFilter = 22;
constexpr int ladderFilter = 23;
constexpr int onePoleFilter = 24;
constexpr int instantDelay = 2;
constexpr int multitap = 3;
constexpr int pitchDelay = 4;
constexpr int reverseDelay = 5;
constexpr int granulator = 26;
constexpr int deepReverb = 41;
constexpr int lofiReverb = 42;
constexpr int calvexReverb = 43;
constexpr int diffuse = 44;

struct Entry
{
    int number;
    const char* className;
    const char* id;
    const char* title;
    const char* menuText;
    int category;
};

struct Category
{
    const char* name;
    juce::uint32 colour;
};

extern const std::array<Entry, numTypes> entries;
extern const std::array<Category, numCategories> categories;

// The entry of a number 1-44; numbers outside (45 included) give the Basic Filter's entry.
const Entry& find(int number);
// The number of an id (exact, case-sensitive); an unknown or empty id gives the Pitch Delay.
int numberForId(const juce::String& id);
// A category's colour; a number outside 0-7 gives category 0's.
juce::Colour categoryColour(int category);
// Whether the type's effect exists yet; the others are built as pass-through placeholders.
bool isBuilt(int number);
} // namespace EffectTypeTable
