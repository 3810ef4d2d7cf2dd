/*
 * Keeps the fixed tables of effect types and categories and the lookups over them. A saved
 * effect's id is turned into a number by numberForId, and find turns that number into the entry
 * with its texts and category. The category in turn indexes the second table for its colour. Each
 * lookup replaces bad input with a fixed default, so callers get a usable result without checking.
 * The tables are constant, so the references handed out stay valid while the program runs.
 */
#include "effects/EffectTypeTable.h"

namespace EffectTypeTable
{
// Rows must stay in number order from 1 without gaps, because find() uses the number as a position
// and never compares it. Changing an id would make states saved under the old one fall back to the
// default type. The last column is an index into categories. Too many rows for numTypes won't
// compile, but too few would leave zeroed entries at the end.
const std::array<Entry, numTypes> entries{{
    {1, "GlitchShiftEffect", "glitchShift", "Glitch Shifter", "Glitch Shift", 0},
    {2, "InstantDelayEffect", "instantDelay", "Instant Delay", "Instant Delay", 0},
    {3, "MultitapEffect", "multitap", "Multitap", "Multitap", 0},
    {4, "PitchDelayEffect", "pitchDelay", "Pitch Delay", "Pitch Delay", 0},
    {5, "ReverseDelayEffect", "reverseDelay", "Reverse Delay", "Reverse Delay", 0},
    {6, "StutterEffect", "stutter", "Stutter", "Stutter", 0},
    {7, "TapeDelayEffect", "tapeDelay", "Tape Delay", "Tape Delay", 0},
    {8, "BitcrushEffect", "bitcrush", "Bitcrush", "Bitcrush", 1},
    {9, "ChebyshevEffect", "chebyshev", "Chebyshev", "Chebyshev", 1},
    {10, "ContrastEffect", "contrast", "Contrast", "Contrast", 1},
    {11, "VeskRectifyEffect", "veskRectify", "Vesk Rectify", "Vesk Rectify", 1},
    {12, "VeskShapeEffect", "veskShape", "Vesk Shape", "Vesk Shape", 1},
    {13, "OverdriveEffect", "overdrive", "Overdrive", "Overdrive", 1},
    {14, "SaturationEffect", "saturation", "Saturation", "Saturation", 1},
    {15, "WavefoldEffect", "wavefold", "Wavefold", "Wavefold", 1},
    {16, "WavesetEffect", "waveset", "Waveset", "Waveset", 1},
    {17, "AutoCompressorEffect", "autoCompressor", "Auto Compressor", "Auto Compressor", 2},
    {18, "CompressorEffect", "compressor", "Compressor", "Compressor", 2},
    {19, "LimiterEffect", "limiter", "Limiter", "Limiter", 2},
    {20, "NoiseGateEffect", "noiseGate", "Noise Gate", "Noise Gate", 2},
    {21, "BasicFilterEffect", "basicFilter", "Basic Filter", "Basic Filter", 3},
    {22, "CombFilterEffect", "combFilter", "Comb Filter", "Comb Filter", 3},
    {23, "LadderFilterEffect", "ladderFilter", "Ladder Filter", "Ladder Filter", 3},
    {24, "OnePoleFilterEffect", "onePole", "One Pole", "One Pole Filter", 3},
    {25, "ResonatorBankEffect", "resonatorBank", "Resonator Bank", "Resonator Bank", 3},
    {26, "GranulatorEffect", "granulator", "Granulator", "Granulator", 4},
    {27, "PitchShiftEffect", "pitchShift", "Pitch Shifter", "Pitch Shift", 4},
    {28, "PulsarEffect", "pulsar", "Pulsar", "Pulsar", 4},
    {29, "EQ3Effect", "eq3", "3-Band EQ", "3-Band EQ", 5},
    {30, "MixUtilityEffect", "mixUtility", "Mix Utility", "Mix Utility", 5},
    {31, "PannerEffect", "panner", "Panner", "Panner", 5},
    {32, "StereoImageEffect", "stereoImage", "Stereo Image", "Stereo Image", 5},
    {33, "ChorusEffect", "chorus", "Chorus", "Chorus", 6},
    {34, "FlangeEffect", "flange", "Flanger", "Flanger", 6},
    {35, "FrequencyShiftEffect", "freqShift", "Frequency Shifter", "Frequency Shifter", 6},
    {36, "PhaserEffect", "phaser", "Phaser", "Phaser", 6},
    {37, "RingModulatorEffect", "ringMod", "Ring Modulator", "Ring Modulator", 6},
    {38, "LeslieEffect", "rotary", "Rotary", "Rotary Speaker", 6},
    {39, "TremoloEffect", "tremolo", "Tremolo", "Tremolo", 6},
    {40, "VibratoEffect", "vibrato", "Vibrato", "Vibrato", 6},
    {41, "OGVerbEffect", "deepverb", "Deep Reverb", "Deep Reverb", 7},
    {42, "SchroederVerbEffect", "lofiverb", "Lo-Fi Reverb", "Lo-fi Reverb", 7},
    {43, "DattorroVerbEffect", "calvex", "Calvex Reverb", "Calvex Reverb", 7},
    {44, "DiffuseEffect", "diffuse", "Diffuse", "Sumbra Diffuse", 7},
}};

// The position is the category number used in the last column of entries, so reordering these rows
// would recolour and regroup the effects. Colours are alpha, red, green, blue, all fully opaque.
const std::array<Category, numCategories> categories{{
    {"Delays", 0xff9b26f9},
    {"Distortions", 0xffecc63b},
    {"Dynamics", 0xffe32f34},
    {"Filters", 0xffe88b37},
    {"Granular", 0xff119033},
    {"Mixing", 0xffffffff},
    {"Modulation", 0xffff1493},
    {"Reverbs", 0xff11a3f7},
}};

const Entry& find(int number)
{
    // The alias 45 is above numTypes, so it becomes 21 here and needs no row of its own.
    if (number < 1 || number > numTypes)
        number = basicFilter;
    // Numbers start at 1 and the array at 0: number 21 reads entries[20], the Basic Filter.
    return entries[(size_t)(number - 1)];
}

int numberForId(const juce::String& id)
{
    for (const auto& e : entries)
        if (id == e.id)
            return e.number;
    // This default differs from find()'s: an unknown id becomes number 4, while an unknown number
    // becomes 21.
    return pitchDelay;
}

juce::Colour categoryColour(int category)
{
    // Checked while still signed; a negative value cast to size_t would index far outside the
    // table.
    if (category < 0 || category >= numCategories)
        category = 0;
    return juce::Colour(categories[(size_t)category].colour);
}
} // namespace EffectTypeTable
