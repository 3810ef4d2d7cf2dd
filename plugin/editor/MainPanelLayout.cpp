/*
 * Holds the fixed content of the main panel as two constant tables: rows describes each element by
 * kind, name, number, box, caption, help text, section and Follow value, and unisonBars ties the
 * unison bars to their knobs. Boxes are in coordinates of the whole panel, not of their section:
 * osc1Enable at 25, 66 lies 9 right of and 9 below the corner of its section at 16, 57. Moving a
 * section therefore means moving each of its rows and captions as well. Elements without a number,
 * such as sections, displays and the panic button, hold -1.
 */
#include "editor/MainPanelLayout.h"

namespace MainPanelLayout
{
// Worded for a depth control on whichever knob, since the entries of unisonBars have no help field
// of their own. In all these texts the adjacent literals join without a gap, so each piece but the
// last has to end in its own space.
const char* const unisonDepthHelp =
    "Unison depth: When Unison is active, this control will set how much variation "
    "occurs on this control between each voice on the stack.";
// Shared by the four quantize selectors, on the tune and the sub knob of both oscillators, so the
// wording must not name one of them.
const char* const quantizeHelp = "Quantize: Select the behavior of each pitch knob. When off, the knob moves "
                                 "smoothly through every pitch. "
                                 "When a scale is chosen, the knob snaps to the values of that scale.";
// Shared by the stereo buttons of both oscillators. What stereo does depends on the oscillator
// mode, which is why the text points to the manual instead of describing one result.
const char* const stereoHelp =
    "Stereo Mode: When enabled, the synthesis algorithm produces a unique signal for the left and right "
    "channels. This costs more processor time. See the manual for what each mode does in stereo.";
// Shared by the drift toggles of both oscillators; it says "this oscillator" so that it holds for
// either.
const char* const driftHelp =
    "Drift: When enabled, the tuning of this oscillator will slowly change over time, "
    "offering a more analog sound.";
// Belongs to the DriveOn toggle, while driveKnobHelp below belongs to the knob under it. The two
// describe one feature from both ends, so a change to one usually calls for a look at the other.
const char* const filterDriveHelp =
    "Filter Drive: When enabled, the associated knob will change the gain at different stages in each filter "
    "model. This gives an analog-like saturation: in some models it is heard at every setting, in others "
    "only "
    "above 50%.";
// The knob's row has neither caption text nor caption box: the DriveOn toggle lies at 516, 237,
// inside the area where a caption placed like the others would be.
const char* const driveKnobHelp =
    "DRIVE: When Drive mode is enabled, this controls how much saturation occurs. In some modes it sets the "
    "gain before the filter, in others how the feedback is processed.";
const char* const softClipHelp =
    "Soft Clip: When enabled, a soft saturator is placed on the output to prevent "
    "clipping. This was the default behavior of ZEZI 1.0.";

namespace
{
// Size of a knob's caption. Knobs are 50 wide, so a caption 64 wide is centred when it starts 7 to
// the left of its knob: the tune knob at x = 26 has its caption at 19, and both centres fall on
// 51. The captions PAN 1, PAN 2, OSC 1 and OSC 2 are off that rule by one. Changing the width here
// moves every centre, so the x values in the table would have to change with it.
constexpr int capW = 64, capH = 24;
// Stands in the caption box column of each row whose caption text is null; the two go together.
constexpr Box noBox{};
// Only for the pan knobs of the two oscillators. The pan knob of the output section has its own
// text, because it acts on the entire mix and not per voice.
const char* const panHelp = "Pans the oscillator before it reaches the mixer. This pan is per-voice.";

// Builds a caption box from its top left corner. In the table y is 5 above the top of the knob, 89
// for a knob at 94 and 233 for one at 238, so the caption overlaps the upper 19 of the knob's box.
// The "Unison:" captions stand beside their selectors and give a full box instead.
constexpr Box cap(int x, int y)
{
    return {x, y, capW, capH};
}
} // namespace

// clang-format off
const std::array<Row, numElements> rows{{
    {osc1Panel, Kind::section, "Osc 1", -1, {16, 57, 474, 144}, nullptr, noBox, nullptr, noSection, Follow::none},
    {osc1Enable, Kind::roundButton, "O1Enable", 49, {25, 66, 12, 12}, nullptr, noBox, "Enables or disables oscillator 1.", osc1Section, Follow::none},
    {osc1Mode, Kind::modeSelector, "Osc1Mode", 39, {74, 59, 174, 24}, nullptr, noBox, nullptr, osc1Section, Follow::none},
    {osc1Drift, Kind::textToggle, "O1Drift", 50, {284, 65, 48, 16}, nullptr, noBox, driftHelp, osc1Section, Follow::none},
    {osc1Voices, Kind::voiceSelector, "O1UniNum", 51, {395, 63, 48, 20}, "Unison:", {355, 63, 45, 20}, nullptr, osc1Section, Follow::none},
    {osc1Tune, Kind::knob, "Osc1Tune", 40, {26, 94, 50, 85}, "TUNE", cap(19, 89), nullptr, osc1Section, Follow::none},
    {quantOsc1, Kind::quantizeSelector, "QuantOsc1", 45, {22, 107, 12, 12}, nullptr, noBox, quantizeHelp, osc1Section, Follow::none},
    {sub1Tune, Kind::knob, "Sub1Tune", 41, {104, 94, 50, 85}, "SUB", cap(97, 89), nullptr, osc1Section, Follow::none},
    {quantSub1, Kind::quantizeSelector, "QuantSub1", 46, {100, 107, 12, 12}, nullptr, noBox, quantizeHelp, osc1Section, Follow::none},
    {osc1Ctrl1, Kind::knob, "Osc1Ctrl1", 42, {182, 94, 50, 85}, "CTRL1", cap(175, 89), nullptr, osc1Section, Follow::none},
    {osc1Ctrl2, Kind::knob, "Osc1Ctrl2", 43, {260, 94, 50, 85}, "CTRL2", cap(253, 89), nullptr, osc1Section, Follow::none},
    {osc1Ctrl3, Kind::knob, "Osc1Ctrl3", 44, {338, 94, 50, 85}, "CTRL3", cap(331, 89), nullptr, osc1Section, Follow::none},
    {osc1Pan, Kind::knob, "Osc1Pan", 47, {416, 94, 50, 85}, "PAN 1", cap(410, 89), panHelp, osc1Section, Follow::none},
    {osc1Stereo, Kind::roundButton, "O1Stereo", 48, {412, 107, 12, 12}, nullptr, noBox, stereoHelp, osc1Section, Follow::none},

    {osc2Panel, Kind::section, "Osc 2", -1, {16, 201, 474, 144}, nullptr, noBox, nullptr, noSection, Follow::none},
    {osc2Enable, Kind::roundButton, "O2Enable", 68, {25, 210, 12, 12}, nullptr, noBox, "Enables or disables oscillator 2.", osc2Section, Follow::none},
    {osc2Mode, Kind::modeSelector, "Osc2Mode", 58, {74, 203, 174, 24}, nullptr, noBox, nullptr, osc2Section, Follow::none},
    {osc2Drift, Kind::textToggle, "O2Drift", 69, {284, 209, 48, 16}, nullptr, noBox, driftHelp, osc2Section, Follow::none},
    {osc2Voices, Kind::voiceSelector, "O2UniNum", 70, {395, 207, 48, 20}, "Unison:", {355, 207, 45, 20}, nullptr, osc2Section, Follow::none},
    {osc2Tune, Kind::knob, "Osc2Tune", 59, {26, 238, 50, 85}, "TUNE", cap(19, 233), nullptr, osc2Section, Follow::none},
    {quantOsc2, Kind::quantizeSelector, "QuantOsc2", 64, {22, 251, 12, 12}, nullptr, noBox, quantizeHelp, osc2Section, Follow::none},
    {sub2Tune, Kind::knob, "Sub2Tune", 60, {108, 238, 50, 85}, "SUB", cap(101, 233), nullptr, osc2Section, Follow::none},
    {quantSub2, Kind::quantizeSelector, "QuantSub2", 65, {104, 251, 12, 12}, nullptr, noBox, quantizeHelp, osc2Section, Follow::none},
    {osc2Ctrl1, Kind::knob, "Osc2Ctrl1", 61, {182, 238, 50, 85}, "CTRL1", cap(175, 233), nullptr, osc2Section, Follow::none},
    {osc2Ctrl2, Kind::knob, "Osc2Ctrl2", 62, {260, 238, 50, 85}, "CTRL2", cap(253, 233), nullptr, osc2Section, Follow::none},
    {osc2Ctrl3, Kind::knob, "Osc2Ctrl3", 63, {338, 238, 50, 85}, "CTRL3", cap(331, 233), nullptr, osc2Section, Follow::none},
    {osc2Pan, Kind::knob, "Osc2Pan", 66, {416, 238, 50, 85}, "PAN 2", cap(408, 233), panHelp, osc2Section, Follow::none},
    {osc2Stereo, Kind::roundButton, "O2Stereo", 67, {412, 251, 12, 12}, nullptr, noBox, stereoHelp, osc2Section, Follow::none},

    {mixPanel, Kind::section, "Mix", -1, {506, 57, 198, 144}, nullptr, noBox, nullptr, noSection, Follow::none},
    {mixMode, Kind::modeSelector, "MixMode", 77, {547, 59, 132, 24}, nullptr, noBox, nullptr, mixSection, Follow::none},
    {mixSpecial, Kind::knob, "MixSpecial", 78, {516, 94, 50, 85}, "CTRL", cap(509, 89), nullptr, mixSection, Follow::none},
    {gain1, Kind::knob, "Gain1", 79, {580, 94, 50, 85}, "OSC 1", cap(574, 89), "Controls the gain of oscillator 1 in the mixer.", mixSection, Follow::none},
    {gain2, Kind::knob, "Gain2", 80, {644, 94, 50, 85}, "OSC 2", cap(636, 89), "Controls the gain of oscillator 2 in the mixer.", mixSection, Follow::none},
    {outputScope, Kind::display, "Output Scope", -1, {720, 57, 316, 128}, nullptr, noBox, nullptr, noSection, Follow::widen},

    {filterPanel, Kind::section, "Filter", -1, {506, 201, 316, 144}, nullptr, noBox, nullptr, noSection, Follow::widen},
    {filterEnable, Kind::roundButton, "FEnable", 87, {515, 210, 12, 12}, nullptr, noBox, "Enables or diables the filter. Turning this off will lower CPU usage.", filterSection, Follow::none},
    {filterMode, Kind::modeSelector, "FiltMode", 81, {564, 203, 152, 24}, nullptr, noBox, nullptr, filterSection, Follow::none},
    {invert, Kind::textToggle, "Invert", 86, {710, 209, 48, 16}, nullptr, noBox, "Invert: When active, this will subtract the filter from the dry signal, providing a very different sound for each mode.", filterSection, Follow::none},
    {driveOn, Kind::textToggle, "DriveOn", 82, {516, 237, 48, 16}, nullptr, noBox, filterDriveHelp, filterSection, Follow::none},
    {drive, Kind::knob, "Drive", 83, {516, 238, 50, 85}, nullptr, noBox, driveKnobHelp, filterSection, Follow::none},
    {cutoff, Kind::knob, "Cutoff", 84, {580, 238, 50, 85}, "CUTOFF", cap(573, 233), "Cutoff: Sets the cutoff frequency of the filter.", filterSection, Follow::none},
    {res, Kind::knob, "Res", 85, {644, 238, 50, 85}, "RES", cap(637, 233), "Res: Sets the resonance of the filter.", filterSection, Follow::none},
    {filterResponse, Kind::display, "Filter Response", -1, {704, 237, 106, 84}, nullptr, noBox, nullptr, noSection, Follow::widen},

    {outputPanel, Kind::section, "Output", -1, {838, 201, 198, 144}, nullptr, noBox, nullptr, noSection, Follow::move},
    {softClip, Kind::textToggle, "SoftClip", 91, {850, 208, 48, 16}, nullptr, noBox, softClipHelp, outputSection, Follow::move},
    {panicButton, Kind::roundButton, "Panic", -1, {904, 210, 40, 12}, nullptr, noBox, "Panic: Clear all active notes, send MIDI off to every key, and reset all effects.", outputSection, Follow::move},
    {pan, Kind::knob, "Pan", 88, {848, 238, 50, 85}, "PAN", cap(841, 233), "Sets the pan of the entire mix. This is not per-voice.", outputSection, Follow::move},
    {outGain, Kind::knob, "OutGain", 89, {914, 238, 50, 85}, "GAIN", cap(907, 233), "Sets the gain of the entire mix. This is not per-voice.", outputSection, Follow::move},
    {duzorMix, Kind::knob, "DUZORMix", 90, {978, 238, 50, 85}, "DUZOR", cap(971, 233), "DUZOR: Set the mix between the dry oscillators and the wet effect mix from the DUZOR row.", outputSection, Follow::move},
}};

// Each entry names a bar, its number and the knob it belongs to. The numbers fill the gaps that
// rows leaves: 52 to 57 follow the last number of oscillator 1, and 71 to 76 that of oscillator 2.
// As in rows, a number of oscillator 2 is that of oscillator 1 plus 19, so osc1Tune 40 pairs with
// osc2Tune 59, and O1UniTune 52 with O2UniTune 71. The array size is written out: an extra entry
// does not compile, but a missing one leaves a value-initialised entry at the end without any
// message.
const std::array<UnisonBar, 12> unisonBars{{
    {"O1UniTune", 52, osc1Tune}, {"O1UniSub", 53, sub1Tune}, {"O1UniP1", 54, osc1Ctrl1},
    {"O1UniP2", 55, osc1Ctrl2},  {"O1UniP3", 56, osc1Ctrl3}, {"O1UniPan", 57, osc1Pan},
    {"O2UniTune", 71, osc2Tune}, {"O2UniSub", 72, sub2Tune}, {"O2UniP1", 73, osc2Ctrl1},
    {"O2UniP2", 74, osc2Ctrl2},  {"O2UniP3", 75, osc2Ctrl3}, {"O2UniPan", 76, osc2Pan},
}};
// clang-format on
} // namespace MainPanelLayout
