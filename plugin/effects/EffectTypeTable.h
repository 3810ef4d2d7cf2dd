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
constexpr int glitchShift = 1;
constexpr int stutter = 6;
constexpr int tapeDelay = 7;
constexpr int bitcrush = 8;
constexpr int chebyshev = 9;
constexpr int contrast = 10;
constexpr int veskRectify = 11;
constexpr int veskShape = 12;
constexpr int overdrive = 13;
constexpr int saturation = 14;
constexpr int wavefold = 15;
constexpr int waveset = 16;
constexpr int autoCompressor = 17;
constexpr int compressor = 18;
constexpr int limiter = 19;
constexpr int noiseGate = 20;
constexpr int resonatorBank = 25;
constexpr int pitchShift = 27;
constexpr int pulsar = 28;
constexpr int eq3 = 29;
constexpr int mixUtility = 30;
constexpr int panner = 31;
constexpr int stereoImage = 32;
constexpr int chorus = 33;
constexpr int flange = 34;
constexpr int freqShift = 35;
constexpr int phaser = 36;
constexpr int ringMod = 37;
constexpr int rotary = 38;
constexpr int tremolo = 39;
constexpr int vibrato = 40;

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
} // namespace EffectTypeTable
