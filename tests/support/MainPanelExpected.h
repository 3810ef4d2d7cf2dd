/*
 * Compile-time tables that describe one panel as data, with no functions of their own. The element
 * table holds the rectangles, and the later tables point back into it, by element name for bars,
 * groups, selectors and padlocks and by parameter number for the attach orders. Nothing here ties
 * those references together, so a renamed element or changed number has to be followed through
 * each table by hand.
 */
#pragma once

// The main panel's expected layout, typed by hand from the design (not generated from the panel's own
// table), for the in-process and the end-to-end editor tests.
namespace zezi::expected
{
// With 100 px of extra width, Filter widens from 316 to 416 and ends at 922 while Output moves
// from 838 to 938, so the 16 px gap between them holds.
enum Follow
{
    fixed,
    moves, // x + extra width
    widens // width + extra width
};

struct Element
{
    // Unique in the table, since bars and groups refer to their knobs by this exact text, spaces
    // included: the section is "Osc 1", its knob "Osc1Tune".
    const char* name;
    const char* className;
    int parameter; // -1: none
    // Rows share one origin rather than their section's: Osc1Tune at (26, 94) lies inside Osc 1,
    // which starts at (16, 57).
    int x, y, width, height;
    Follow follow;
    // Where this is null, the caption position is a filler 0, 0 and means nothing.
    const char* caption; // the caption before the first tick; nullptr: none
    // Typed per row because the x offset from the knob varies: 7 px left for TUNE, 6 for PAN 1, 8
    // for PAN 2. The y is 5 px above the knob's.
    int captionX, captionY;
};

// clang-format off
inline constexpr Element elements[] = {
    {"Osc 1", "QMRoundedComponent", -1, 16, 57, 474, 144, fixed, nullptr, 0, 0},
    {"O1Enable", "QMRoundSVGButton", 49, 25, 66, 12, 12, fixed, nullptr, 0, 0},
    {"Osc1Mode", "QMComboBoxLR_Large", 39, 74, 59, 174, 24, fixed, nullptr, 0, 0},
    {"O1Drift", "QMButton", 50, 284, 65, 48, 16, fixed, nullptr, 0, 0},
    {"O1UniNum", "QMComboBox", 51, 395, 63, 48, 20, fixed, nullptr, 0, 0},
    {"Osc1Tune", "QMLabeledSlider", 40, 26, 94, 50, 85, fixed, "TUNE", 19, 89},
    {"QuantOsc1", "QMRoundSVGComboBox", 45, 22, 107, 12, 12, fixed, nullptr, 0, 0},
    {"Sub1Tune", "QMLabeledSlider", 41, 104, 94, 50, 85, fixed, "SUB", 97, 89},
    {"QuantSub1", "QMRoundSVGComboBox", 46, 100, 107, 12, 12, fixed, nullptr, 0, 0},
    {"Osc1Ctrl1", "QMLabeledSlider", 42, 182, 94, 50, 85, fixed, "CTRL1", 175, 89},
    {"Osc1Ctrl2", "QMLabeledSlider", 43, 260, 94, 50, 85, fixed, "CTRL2", 253, 89},
    {"Osc1Ctrl3", "QMLabeledSlider", 44, 338, 94, 50, 85, fixed, "CTRL3", 331, 89},
    {"Osc1Pan", "QMLabeledSlider", 47, 416, 94, 50, 85, fixed, "PAN 1", 410, 89},
    {"O1Stereo", "QMRoundSVGButton", 48, 412, 107, 12, 12, fixed, nullptr, 0, 0},
    {"Osc 2", "QMRoundedComponent", -1, 16, 201, 474, 144, fixed, nullptr, 0, 0},
    {"O2Enable", "QMRoundSVGButton", 68, 25, 210, 12, 12, fixed, nullptr, 0, 0},
    {"Osc2Mode", "QMComboBoxLR_Large", 58, 74, 203, 174, 24, fixed, nullptr, 0, 0},
    {"O2Drift", "QMButton", 69, 284, 209, 48, 16, fixed, nullptr, 0, 0},
    {"O2UniNum", "QMComboBox", 70, 395, 207, 48, 20, fixed, nullptr, 0, 0},
    {"Osc2Tune", "QMLabeledSlider", 59, 26, 238, 50, 85, fixed, "TUNE", 19, 233},
    {"QuantOsc2", "QMRoundSVGComboBox", 64, 22, 251, 12, 12, fixed, nullptr, 0, 0},
    {"Sub2Tune", "QMLabeledSlider", 60, 108, 238, 50, 85, fixed, "SUB", 101, 233},
    {"QuantSub2", "QMRoundSVGComboBox", 65, 104, 251, 12, 12, fixed, nullptr, 0, 0},
    {"Osc2Ctrl1", "QMLabeledSlider", 61, 182, 238, 50, 85, fixed, "CTRL1", 175, 233},
    {"Osc2Ctrl2", "QMLabeledSlider", 62, 260, 238, 50, 85, fixed, "CTRL2", 253, 233},
    {"Osc2Ctrl3", "QMLabeledSlider", 63, 338, 238, 50, 85, fixed, "CTRL3", 331, 233},
    {"Osc2Pan", "QMLabeledSlider", 66, 416, 238, 50, 85, fixed, "PAN 2", 408, 233},
    {"O2Stereo", "QMRoundSVGButton", 67, 412, 251, 12, 12, fixed, nullptr, 0, 0},
    {"Mix", "QMRoundedComponent", -1, 506, 57, 198, 144, fixed, nullptr, 0, 0},
    {"MixMode", "QMComboBoxLR_Large", 77, 547, 59, 132, 24, fixed, nullptr, 0, 0},
    {"MixSpecial", "QMLabeledSlider", 78, 516, 94, 50, 85, fixed, "CTRL", 509, 89},
    {"Gain1", "QMLabeledSlider", 79, 580, 94, 50, 85, fixed, "OSC 1", 574, 89},
    {"Gain2", "QMLabeledSlider", 80, 644, 94, 50, 85, fixed, "OSC 2", 636, 89},
    {"Output Scope", "WaveformVisualizer", -1, 720, 57, 316, 128, widens, nullptr, 0, 0},
    {"Filter", "QMRoundedComponent", -1, 506, 201, 316, 144, widens, nullptr, 0, 0},
    {"FEnable", "QMRoundSVGButton", 87, 515, 210, 12, 12, fixed, nullptr, 0, 0},
    {"FiltMode", "QMComboBoxLR_Large", 81, 564, 203, 152, 24, fixed, nullptr, 0, 0},
    {"Invert", "QMButton", 86, 710, 209, 48, 16, fixed, nullptr, 0, 0},
    {"DriveOn", "QMButton", 82, 516, 237, 48, 16, fixed, nullptr, 0, 0},
    {"Drive", "QMLabeledSlider", 83, 516, 238, 50, 85, fixed, nullptr, 0, 0},
    {"Cutoff", "QMLabeledSlider", 84, 580, 238, 50, 85, fixed, "CUTOFF", 573, 233},
    {"Res", "QMLabeledSlider", 85, 644, 238, 50, 85, fixed, "RES", 637, 233},
    {"Filter Response", "WaveformVisualizer", -1, 704, 237, 106, 84, widens, nullptr, 0, 0},
    {"Output", "QMRoundedComponent", -1, 838, 201, 198, 144, moves, nullptr, 0, 0},
    {"SoftClip", "QMButton", 91, 850, 208, 48, 16, moves, nullptr, 0, 0},
    {"Panic", "QMRoundSVGButton", -1, 904, 210, 40, 12, moves, nullptr, 0, 0},
    {"Pan", "QMLabeledSlider", 88, 848, 238, 50, 85, moves, "PAN", 841, 233},
    {"OutGain", "QMLabeledSlider", 89, 914, 238, 50, 85, moves, "GAIN", 907, 233},
    {"DUZORMix", "QMLabeledSlider", 90, 978, 238, 50, 85, moves, "DUZOR", 971, 233},
};

// Unison bars: parameter and the knob each stands beside, at (knob x + 54, knob y + 13, 8, 64).
struct Bar
{
    const char* name;
    int parameter;
    // Must equal the name of a slider row in `elements`, whose x and y place the bar.
    const char* knob;
};
// Osc1Tune at (26, 94) puts O1UniTune at (80, 107), 4 px right of the knob's box, which ends at
// 76.
inline constexpr Bar bars[] = {
    {"O1UniTune", 52, "Osc1Tune"}, {"O1UniSub", 53, "Sub1Tune"}, {"O1UniP1", 54, "Osc1Ctrl1"},
    {"O1UniP2", 55, "Osc1Ctrl2"}, {"O1UniP3", 56, "Osc1Ctrl3"}, {"O1UniPan", 57, "Osc1Pan"},
    {"O2UniTune", 71, "Osc2Tune"}, {"O2UniSub", 72, "Sub2Tune"}, {"O2UniP1", 73, "Osc2Ctrl1"},
    {"O2UniP2", 74, "Osc2Ctrl2"}, {"O2UniP3", 75, "Osc2Ctrl3"}, {"O2UniPan", 76, "Osc2Pan"},
};

// The knobs of each section with the section's name: their pins sit in that panel.
struct Group
{
    const char* section;
    // Sections with three knobs leave the last three entries null, so a loop over this array has
    // to stop there.
    const char* knobs[6];
};
inline constexpr Group groups[] = {
    {"Osc 1", {"Osc1Tune", "Sub1Tune", "Osc1Ctrl1", "Osc1Ctrl2", "Osc1Ctrl3", "Osc1Pan"}},
    {"Osc 2", {"Osc2Tune", "Sub2Tune", "Osc2Ctrl1", "Osc2Ctrl2", "Osc2Ctrl3", "Osc2Pan"}},
    {"Mix", {"MixSpecial", "Gain1", "Gain2"}},
    {"Filter", {"Drive", "Cutoff", "Res"}},
    {"Output", {"Pan", "OutGain", "DUZORMix"}},
};

// Binding order of the three attach hooks.
inline constexpr int sliderOrder[] = {89, 40, 41, 42, 43, 44, 79, 59, 60, 61, 62, 63, 80, 78, 47, 66, 84,
                                      83, 85, 88, 90, 52, 53, 54, 55, 56, 57, 71, 72, 73, 74, 75, 76};
inline constexpr int comboOrder[] = {81, 39, 58, 77, 51, 70, 45, 46, 64, 65};
// Together the three lists name each parameter from 39 to 91 once: 33 sliders, 10 combo boxes and
// 10 buttons. The sequence itself is the expectation, so sorting a list changes it.
inline constexpr int buttonOrder[] = {48, 67, 49, 68, 87, 82, 86, 50, 69, 91};

// Mode selectors: the step arrows at (x - 33, y + 6) and 17 px right; the padlock at (x - 4, y + 15).
inline constexpr const char* modeSelectors[] = {"FiltMode", "Osc1Mode", "Osc2Mode", "MixMode"};
// Padlocks at (x - 3, y + 9) in the panel.
inline constexpr const char* movedLocks[] = {"QuantSub1", "QuantSub2", "QuantOsc1", "QuantOsc2", "O1Stereo",
                                             "O2Stereo"};
// clang-format on

constexpr int designWidth = 1052;
// The lower sections end at 201 + 144 = 345, so this y is 5 px above their bottom edge.
constexpr int effectRowY = 340;
} // namespace zezi::expected
