#pragma once

#include <array>
#include <cstddef>

// What the synthesizer's main panel is made of: one row per element with its kind, parameter, bounds at the
// design size, caption and tooltip. The panel builds, places and binds its controls from these rows.
namespace MainPanelLayout
{
struct Box
{
    int x = 0, y = 0, width = 0, height = 0;
};

enum class Kind
{
    section,
    roundButton,
    modeSelector,
    textToggle,
    voiceSelector,
    knob,
    quantizeSelector,
    display
};

// The rows in table order; the panels come before the controls that lie on them.
enum Element : int
{
    osc1Panel,
    osc1Enable,
    osc1Mode,
    osc1Drift,
    osc1Voices,
    osc1Tune,
    quantOsc1,
    sub1Tune,
    quantSub1,
    osc1Ctrl1,
    osc1Ctrl2,
    osc1Ctrl3,
    osc1Pan,
    osc1Stereo,
    osc2Panel,
    osc2Enable,
    osc2Mode,
    osc2Drift,
    osc2Voices,
    osc2Tune,
    quantOsc2,
    sub2Tune,
    quantSub2,
    osc2Ctrl1,
    osc2Ctrl2,
    osc2Ctrl3,
    osc2Pan,
    osc2Stereo,
    mixPanel,
    mixMode,
    mixSpecial,
    gain1,
    gain2,
    outputScope,
    filterPanel,
    filterEnable,
    filterMode,
    invert,
    driveOn,
    drive,
    cutoff,
    res,
    filterResponse,
    outputPanel,
    softClip,
    panicButton,
    pan,
    outGain,
    duzorMix,
    numElements
};

// The five section panels, in table order.
enum Section : int
{
    osc1Section,
    osc2Section,
    mixSection,
    filterSection,
    outputSection,
    numSections,
    noSection = -1
};

// Which way a row follows a panel wider or narrower than the design: not at all, moved right by the extra
// width, or widened by it.
enum class Follow
{
    none,
    move,
    widen
};

struct Row
{
    Element element;
    Kind kind;
    const char* name; // the component's name
    int parameter;    // -1: bound to no parameter
    Box bounds;
    const char* caption; // nullptr: no caption of its own
    Box captionBounds;
    const char* tooltip; // nullptr: none, or given by the selected mode
    Section section;     // the panel the control lies on; its pin moves there
    Follow follow;
};

extern const std::array<Row, numElements> rows;

inline const Row& row(Element e)
{
    return rows[static_cast<std::size_t>(e)];
}

// Element of each section panel.
constexpr std::array<Element, numSections> sectionPanels{osc1Panel, osc2Panel, mixPanel, filterPanel,
                                                         outputPanel};

// Unison bars: parameter and the oscillator knob each stands beside.
struct UnisonBar
{
    const char* name;
    int parameter;
    Element knob;
};
extern const std::array<UnisonBar, 12> unisonBars;

// Knob groups: the order the pins are placed in and the tick colours them.
constexpr std::array<Element, 6> osc1Knobs{osc1Tune, sub1Tune, osc1Ctrl1, osc1Ctrl2, osc1Ctrl3, osc1Pan};
constexpr std::array<Element, 6> osc2Knobs{osc2Tune, sub2Tune, osc2Ctrl1, osc2Ctrl2, osc2Ctrl3, osc2Pan};
constexpr std::array<Element, 3> mixerKnobs{mixSpecial, gain1, gain2};
constexpr std::array<Element, 3> filterKnobs{drive, cutoff, res};
constexpr std::array<Element, 3> outputKnobs{pan, outGain, duzorMix};

// Binding order of each attach hook, by parameter index.
constexpr std::array<int, 33> sliderBindingOrder{89, 40, 41, 42, 43, 44, 79, 59, 60, 61, 62,
                                                 63, 80, 78, 47, 66, 84, 83, 85, 88, 90, 52,
                                                 53, 54, 55, 56, 57, 71, 72, 73, 74, 75, 76};
constexpr std::array<int, 10> comboBindingOrder{81, 39, 58, 77, 51, 70, 45, 46, 64, 65};
constexpr std::array<int, 10> buttonBindingOrder{48, 67, 49, 68, 87, 82, 86, 50, 69, 91};

// The mode selectors in the order their arrows are placed and their lock indicators moved.
constexpr std::array<Element, 4> modeSelectorOrder{filterMode, osc1Mode, osc2Mode, mixMode};
// The other controls whose lock indicator moves into the panel, in order.
constexpr std::array<Element, 6> movedLockOrder{quantSub1, quantSub2,  quantOsc1,
                                                quantOsc2, osc1Stereo, osc2Stereo};

// Geometry of the placement formulas.
constexpr int designWidth = 1052;
constexpr int maxExtraWidth = 200;
constexpr int pinFromPanelBottom = 32;
constexpr int barFromKnobRight = -12, barBelowKnobTop = 13, barWidth = 8, barShorterThanKnob = 21;
constexpr int barPinShift = 16;
constexpr int arrowLeftOfSelector = 33, arrowBelowSelector = 6, arrowSpacing = 17;
constexpr int unisonLabelLeftOfSelector = 40, unisonLabelWidth = 45, unisonLabelHeight = 20;
constexpr int modeLockLeft = 4, modeLockBelow = 15;
constexpr int otherLockLeft = 3, otherLockBelow = 9;
constexpr int effectRowAboveOsc2Bottom = 5;
constexpr float knobCaptionFontHeight = 15.0f;
constexpr float unisonLabelFontHeight = 14.0f;

// The longer help texts.
extern const char* const unisonDepthHelp;
extern const char* const quantizeHelp;
extern const char* const stereoHelp;
extern const char* const driftHelp;
extern const char* const filterDriveHelp;
extern const char* const driveKnobHelp;
extern const char* const softClipHelp;
} // namespace MainPanelLayout
