/*
 * Checks the plug-in's main panel against tables of expected bounds, captions, tooltips and
 * colours. The fixture builds a fresh processor, which owns the panel, and a typical test sets a
 * parameter or option, runs the panel's timer callback once by hand and reads the result back from
 * the controls or from rendered pixels. The panel takes such changes up in that callback, so a
 * check made before it would still see the former state. The closing tests play notes and trigger
 * the panic function, whose reset has to run on the audio thread and not on the thread that
 * clicked.
 */
#include "editor/QMPluginEditorWindow.h"
#include "editor/ZeziAudioProcessorEditor.h"

#include "effects/EffectRow.h"
#include "gui/QMRoundedComponent.h"
#include "gui/controls/QMAddModuleButton.h"
#include "gui/WaveformVisualizer.h"
#include "gui/controls/QMComboBoxLR_Large.h"
#include "gui/controls/QMLabeledSlider.h"
#include "gui/controls/QMRoundSVGButton.h"
#include "modulation/ModulationComponent.h"
#include "modulation/ModulationManager.h"
#include "modulation/ModulationViewport.h"
#include "modulation/PinComponent.h"
#include "modulation/QMGlobalSettingsManager.h"
#include "processor/ZeziAudioProcessor.h"
#include "processor/options/QMOption.h"
#include "processor/parameters/QMParameter.h"
#include "processor/parameters/ZeziParameterIndex.h"
#include "support/Gallery.h"
#include "support/ImageRegions.h"
#include "support/MainPanelExpected.h"
#include "synth/QMInstrument.h"
#include "synth/ZeziOscillatorBank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace
{
namespace I = ZeziParameterIndex;
namespace E = zezi::expected;
using L = MainPanelLayout::Element;

// Counts the modulation and effect resets and on which thread they ran.
class ResetCountingProcessor : public ZeziAudioProcessor
{
public:
    // Notes the count and the thread before passing the call on, so the real reset still takes
    // place.
    void resetModulationAndEffects() override
    {
        ++resets;
        resetThread = std::this_thread::get_id();
        ZeziAudioProcessor::resetModulationAndEffects();
    }
    // Neither field is atomic, so a test that renders on a second thread reads them before
    // starting it or after joining it.
    int resets = 0;
    std::thread::id resetThread;
};

// The panel belongs to the processor, so the editor pointer is good for as long as the processor
// lives, even after a window showing the panel has been closed.
class ZeziMainPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        processor = std::make_unique<ResetCountingProcessor>();
        editor = dynamic_cast<ZeziAudioProcessorEditor*>(processor->editorComponent.get());
        ASSERT_NE(editor, nullptr);
    }

    QMParameter& parameter(int index) { return *processor->getParameterByIndex(index); }
    // Takes the value in the parameter's own units, such as 25 for an oscillator mode, not as a
    // fraction between 0 and 1.
    void setScaled(int index, float scaled) { parameter(index).setScaledValue(scaled, true); }
    // Stands in for the panel's timer, which does not run while there is no window.
    void tick() { editor->timerCallback(); }

    // Looks at the panel's direct children alone and gives null for an unknown name. Pins are
    // children of a section, so they cannot be found this way and are reached through their knob.
    juce::Component* named(const juce::String& name) const
    {
        for (auto* c : editor->getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }

    // The panel shows whether a control is active in this colour, for bars as well as for knobs,
    // so the state can be read without painting.
    juce::Colour fillOf(const juce::String& name) const
    {
        return named(name)->findColour(juce::Slider::rotarySliderFillColourId);
    }

    // Sets the option only; the skin follows at the next tick.
    void setDarkMode(float value) { processor->findOption("DarkMode")->setValue(value); }

    std::unique_ptr<ResetCountingProcessor> processor;
    ZeziAudioProcessorEditor* editor = nullptr;
};

TEST_F(ZeziMainPanel, TheLayoutTableHoldsItsRowsInElementOrder)
{
    // A row out of its place would hand its bounds to another control.
    for (int e = 0; e < MainPanelLayout::numElements; ++e)
        EXPECT_EQ(MainPanelLayout::row(static_cast<L>(e)).element, e) << e;
}

// Every element sits at its bounds at the design width, a wider panel moves only the right-hand column
// (by at most 200) and a narrower one pulls it left, never below a width of 0.
TEST_F(ZeziMainPanel, ElementsSitAtTheirBoundsAndOnlyTheRightColumnFollowsTheWidth)
{
    // The widths are applied to one panel in turn, so the bounds have to follow from the current
    // width and not from the size before it.
    for (const int width : {1052, 1400, 1152, 1000, 700, 0})
    {
        SCOPED_TRACE(width);
        editor->setSize(width, 710);
        // Capped on the wide side alone: 1400 gives min(348, 200) = 200 and 1152 gives 100, while
        // 1000 gives -52 and 0 gives -1052.
        const int extra = std::min(width - 1052, 200);
        for (const auto& e : E::elements)
        {
            SCOPED_TRACE(e.name);
            auto* c = named(e.name);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(c->isVisible());
            juce::Rectangle<int> b(e.x, e.y, e.width, e.height);
            // An element that moves keeps its size and may slide out past the left edge. One that
            // widens keeps its x and loses width until it reaches 0.
            if (e.follow == E::moves)
                b = b.translated(extra, 0);
            else if (e.follow == E::widens)
                b = b.withWidth(std::max(0, e.width + extra));
            EXPECT_EQ(c->getBounds(), b);
        }
        EXPECT_EQ(processor->getEffectRows().front()->getY(), E::effectRowY);
    }
}

TEST_F(ZeziMainPanel, PinsBarsArrowsLabelsAndPadlocksGoWhereTheFormulasPutThem)
{
    for (const auto& group : E::groups)
    {
        auto* panel = named(group.section);
        ASSERT_NE(panel, nullptr);
        for (const char* knobName : group.knobs)
        {
            // A null entry is an empty place in the group's list of knobs.
            if (knobName == nullptr)
                continue;
            SCOPED_TRACE(knobName);
            auto* knob = dynamic_cast<QMSlider*>(named(knobName));
            ASSERT_NE(knob, nullptr);
            auto* pin = knob->getCompanion();
            ASSERT_NE(pin, nullptr);
            // The pin is a child of the section while the knob is a child of the editor, hence the
            // subtraction of the panel's x below. For a knob at x 100 and a panel at x 80 the
            // pin's x is 100 + 25 - 16 - 80 = 29.
            EXPECT_EQ(pin->getParentComponent(), panel);
            // Centred under the knob, 112 px below the panel's top.
            EXPECT_EQ(pin->getBounds(),
                      juce::Rectangle<int>(knob->getX() + 25 - 16 - panel->getX(), 112, 32, 32));
        }
    }
    for (const auto& bar : E::bars)
    {
        SCOPED_TRACE(bar.name);
        auto* knob = named(bar.knob);
        auto* slider = dynamic_cast<QMSlider*>(named(bar.name));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getBounds(), juce::Rectangle<int>(knob->getX() + 54, knob->getY() + 13, 8, 64));
        EXPECT_EQ(slider->getSliderStyle(), juce::Slider::LinearBarVertical);
        auto* pin = slider->getCompanion();
        ASSERT_NE(pin, nullptr);
        // The pin's centre is relative to its section and the bar's to the editor, so the
        // section's x is added before the two are compared.
        EXPECT_EQ(pin->getBounds().getCentreX() + pin->getParentComponent()->getX(),
                  slider->getBounds().getCentreX());
        EXPECT_EQ(pin->getParentComponent()->getName(),
                  juce::String(bar.name).startsWith("O1") ? "Osc 1" : "Osc 2");
        EXPECT_TRUE(slider->getTooltip().startsWith("Unison depth: "));
    }
    // Two bars are also held to fixed numbers, because the checks above are relative to the knob
    // and would pass if knob and bar were displaced together.
    EXPECT_EQ(named("O1UniTune")->getBounds(), juce::Rectangle<int>(80, 107, 8, 64));
    EXPECT_EQ(named("O2UniSub")->getBounds(), juce::Rectangle<int>(162, 251, 8, 64));

    for (const char* name : E::modeSelectors)
    {
        SCOPED_TRACE(name);
        auto* box = dynamic_cast<QMComboBoxLR_Large*>(named(name));
        ASSERT_NE(box, nullptr);
        // As children of the editor, the arrows and the padlock share the box's coordinates and
        // can lie to the left of it. For a box at x 100 the arrows are at 67 and 84 and the
        // padlock is at 96.
        EXPECT_EQ(box->leftImageButton->getParentComponent(), editor);
        EXPECT_EQ(box->leftImageButton->getPosition(), juce::Point<int>(box->getX() - 33, box->getY() + 6));
        EXPECT_EQ(box->rightImageButton->getPosition(), juce::Point<int>(box->getX() - 16, box->getY() + 6));
        EXPECT_EQ(box->lockIndicator->getParentComponent(), editor);
        EXPECT_EQ(box->lockIndicator->getPosition(), juce::Point<int>(box->getX() - 4, box->getY() + 15));
    }
    for (const char* name : E::movedLocks)
    {
        SCOPED_TRACE(name);
        auto* control = dynamic_cast<QMParamControl*>(named(name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->lockIndicator->getParentComponent(), editor);
        EXPECT_EQ(control->lockIndicator->getPosition(),
                  named(name)->getPosition() + juce::Point<int>(-3, 9));
    }
    for (int o = 0; o < 2; ++o)
    {
        auto* label = editor->getUnisonLabel(o);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), "Unison:");
        // The second label lies 207 - 63 = 144 lower, the same distance as between the two bars at
        // 107 and 251 above.
        EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(355, o == 0 ? 63 : 207, 45, 20));
    }
}

TEST_F(ZeziMainPanel, ControlsAreBoundInTheirOrderAndAnswerTheHostsLookUp)
{
    // The expected order is the sliders, then the combo boxes, then the buttons, joined into one
    // list. A control bound in the wrong group fails here even if its own look-up below is right.
    std::vector<int> order(std::begin(E::sliderOrder), std::end(E::sliderOrder));
    order.insert(order.end(), std::begin(E::comboOrder), std::end(E::comboOrder));
    order.insert(order.end(), std::begin(E::buttonOrder), std::end(E::buttonOrder));
    EXPECT_EQ(editor->getBindingOrder(), order);

    for (const auto& e : E::elements)
    {
        SCOPED_TRACE(e.name);
        auto* c = named(e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(editor->getControlParameterIndex(*c), e.parameter);
    }
    for (const auto& bar : E::bars)
        EXPECT_EQ(editor->getControlParameterIndex(*named(bar.name)), bar.parameter) << bar.name;
}

TEST_F(ZeziMainPanel, FixedTextsAndTheStartingStateAreAsDesigned)
{
    EXPECT_EQ(dynamic_cast<juce::SettableTooltipClient*>(named("FEnable"))->getTooltip(),
              "Enables or diables the filter. Turning this off will lower CPU usage.");
    EXPECT_TRUE(dynamic_cast<juce::SettableTooltipClient*>(named("FiltMode"))->getTooltip().isEmpty());
    // Some elements have no caption, and getCaption then returns null, so a caller has to be ready
    // for it.
    EXPECT_EQ(editor->getCaption(L::filterMode), nullptr);
    EXPECT_EQ(editor->getCaption(L::drive), nullptr);
    EXPECT_TRUE(dynamic_cast<juce::SettableTooltipClient*>(named("DriveOn"))
                    ->getTooltip()
                    .startsWith("Filter Drive: When enabled, the associated knob"));
    EXPECT_TRUE(
        dynamic_cast<juce::SettableTooltipClient*>(named("O1Drift"))->getTooltip().startsWith("Drift: "));
    EXPECT_TRUE(dynamic_cast<juce::SettableTooltipClient*>(named("QuantSub2"))
                    ->getTooltip()
                    .startsWith("Quantize: Select the behavior of each pitch knob."));
    const std::pair<const char*, const char*> texts[] = {
        {"O1Drift", "DRIFT"}, {"O2Drift", "DRIFT"},   {"DriveOn", "DRIVE"},  {"Invert", "INVERT"},
        {"SoftClip", "CLIP"}, {"O1Stereo", "Stereo"}, {"FEnable", "Enabled"}};
    for (const auto& [name, text] : texts)
        EXPECT_EQ(dynamic_cast<juce::Button*>(named(name))->getButtonText(), text) << name;
    // Captions before the first tick, and the section titles.
    for (const auto& e : E::elements)
        if (e.caption != nullptr)
        {
            // The place of e in the expected table serves as the index into the layout's rows, so
            // both tables have to list the elements in the same order.
            const auto* caption =
                editor->getCaption(MainPanelLayout::rows[(size_t)(&e - E::elements)].element);
            ASSERT_NE(caption, nullptr) << e.name;
            EXPECT_EQ(caption->getText(), e.caption);
            EXPECT_EQ(caption->getBounds(), juce::Rectangle<int>(e.captionX, e.captionY, 64, 24));
        }
    for (auto s : {"Osc 1", "Osc 2", "Mix", "Filter", "Output"})
        EXPECT_EQ(dynamic_cast<QMRoundedComponent*>(named(s))->titleLabel->getText(), s);

    // A click does not flip the button's state, so it stays on from the start.
    auto* panic = editor->getPanicButton();
    EXPECT_TRUE(panic->getToggleState());
    EXPECT_FALSE(panic->getClickingTogglesState());
    EXPECT_FALSE(editor->getPresetBrowser()->isVisible());
    EXPECT_FALSE(editor->isTimerRunning());
    // The scope reads the output buffer, the response display the filter curve.
    EXPECT_FALSE(editor->getScope()->responseMode);
    // Equal data pointers show that the display looks at the processor's own array and not at a
    // copy of it.
    EXPECT_EQ(editor->getScope()->buffer.data(), processor->scopeBuffer.data());
    EXPECT_TRUE(editor->getFilterDisplay()->responseMode);
    EXPECT_EQ(editor->getFilterDisplay()->buffer.data(), processor->responseCurve.data());
    // The output gain and DUZOR pins hide their marker.
    EXPECT_TRUE(editor->getKnob(L::outGain)->getCompanion()->isMono());
    EXPECT_TRUE(editor->getKnob(L::duzorMix)->getCompanion()->isMono());
}

// The oscillator mode selectors: seven submenus of the 26 kinds, ids mode + 1.
TEST_F(ZeziMainPanel, OscillatorModeSelectorsGroupTheKindsInSevenSubmenus)
{
    const char* groups[] = {"Classic", "FM", "Stacks", "Granular", "Experimental", "Simple", "Noise"};
    // The sizes add up to the 26 kinds: 4 + 3 + 5 + 2 + 5 + 4 + 3.
    const int sizes[] = {4, 3, 5, 2, 5, 4, 3};
    for (auto e : {L::osc1Mode, L::osc2Mode})
    {
        auto* box = editor->getModeSelector(e);
        // The id runs on from one submenu to the next. It starts at 1 because a combo box uses 0
        // for no selection: Classic has 1 to 4, FM 5 to 7, and Noise ends with 24 to 26.
        int group = 0, id = 1;
        for (juce::PopupMenu::MenuItemIterator it(*box->getRootMenu()); it.next(); ++group)
        {
            // Ends the test before an eighth submenu could read past the two arrays.
            ASSERT_LT(group, 7);
            const auto& item = it.getItem();
            EXPECT_EQ(item.text, groups[group]);
            ASSERT_NE(item.subMenu, nullptr);
            int n = 0;
            for (juce::PopupMenu::MenuItemIterator sub(*item.subMenu); sub.next(); ++n)
            {
                EXPECT_EQ(sub.getItem().itemID, id++);
                EXPECT_TRUE(sub.getItem().isEnabled);
                EXPECT_FALSE(sub.getItem().isTicked);
            }
            EXPECT_EQ(n, sizes[group]) << groups[group];
        }
        EXPECT_EQ(group, 7);
        // Items inside the submenus count as the box's own, so index 25 is the last kind and
        // carries the id 26.
        EXPECT_EQ(box->getNumItems(), 26);
        EXPECT_EQ(box->getItemText(25), "Crackle");
        EXPECT_EQ(box->getItemId(25), 26);
    }
    // The parameter counts from 0 and the box from 1, so mode 25 selects id 26.
    setScaled(I::osc1Mode, 25.0f);
    tick();
    EXPECT_EQ(editor->getModeSelector(L::osc1Mode)->getSelectedId(), 26);
    EXPECT_EQ(editor->getModeSelector(L::osc1Mode)->getText(), "Crackle");
}

// One mode value with the captions it has to show, in the order tune, sub and the three controls.
// The mode and the kind differ where the value names no kind, such as 26, which shows kind 0.
struct OscCase
{
    float mode;
    const char* captions[5];
    int kind; // the kind whose help and flags show
};

TEST_F(ZeziMainPanel, OscillatorCaptionsTooltipsAndFlagsFollowTheSelectedKinds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const OscCase cases[] = {
        {0.0f, {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"}, 0},
        {1.0f, {"SINE 1", "SINE 2", "SINE 3", "ANALOG", "SHAPE"}, 1},
        {3.0f, {"TUNE", "P RATIO", "A RATIO", "BLEND", "SHAPE"}, 3},
        {4.0f, {"CARRIER", "MOD", "INDEX", "MOD FB", "CAR FB"}, 4},
        {10.0f, {"SQR 1", "SQR 2", "PW 1", "BLEND", "PW 2"}, 10},
        {13.0f, {"TUNE", "WINDOW", "FORMANT", "PROB", "MASK"}, 13},
        {17.0f, {"TUNE", "SUB", "S.RATE", "PW", "PW SUB"}, 17},
        {21.0f, {"TUNE", "SUB", "--", "--", "--"}, 21},
        {23.0f, {"--", "--", "DIGITAL", "S.RATE", "CUTOFF"}, 23},
        {25.0f, {"FILTER 1", "FILTER 2", "DENSITY", "BROKEN", "FILTERED"}, 25},
        // Values from an old or damaged state: the Classic kind.
        {26.0f, {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"}, 0},
        {-3.0f, {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"}, 0},
        {nan, {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"}, 0},
        {1.0e30f, {"TUNE", "SUB", "SIN TRI", "BLEND", "SAW SQR"}, 0},
    };
    // In the same order as a case's captions, so one index serves the knob, its caption and its
    // help text.
    const L knobs[2][5] = {{L::osc1Tune, L::sub1Tune, L::osc1Ctrl1, L::osc1Ctrl2, L::osc1Ctrl3},
                           {L::osc2Tune, L::sub2Tune, L::osc2Ctrl1, L::osc2Ctrl2, L::osc2Ctrl3}};
    // A separate bank supplies the help texts and flags, so the panel is compared with the kinds
    // themselves and the texts need not be repeated here.
    ZeziOscillatorBank reference;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Oscillator 2 shows another kind at the same time.
        const auto& other = cases[(size_t)(&c - cases + 3) % std::size(cases)];
        // The other case is the one three places further on, wrapping at the end of the 14: the
        // first is paired with mode 4, and the last with index (13 + 3) % 14 = 2, mode 3. Two
        // different kinds at once would reveal captions that went to the wrong oscillator.
        setScaled(I::osc1Mode, c.mode);
        setScaled(I::osc2Mode, other.mode);
        tick();
        for (int o = 0; o < 2; ++o)
        {
            const auto& expected = o == 0 ? c : other;
            SCOPED_TRACE(o + 1);
            const auto& kind = reference.kindForMode(expected.kind);
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ(editor->getCaption(knobs[o][i])->getText(), expected.captions[i]) << i;
                EXPECT_EQ(editor->getKnob(knobs[o][i])->getTooltip(), kind.controlHelp[(size_t)i]) << i;
                // The kind has no flag for the tune knob, so control i finds its own at i - 1. The
                // tune knob is expected to have its flag set whatever the kind, which is checked
                // after the loop.
                if (i > 0)
                {
                    EXPECT_EQ(editor->getKnob(knobs[o][i])->getDisplayFlag(),
                              kind.centredControls[(size_t)i - 1])
                        << i;
                }
            }
            EXPECT_TRUE(editor->getKnob(knobs[o][0])->getDisplayFlag());
            EXPECT_EQ(editor->getModeSelector(o == 0 ? L::osc1Mode : L::osc2Mode)->getTooltip(),
                      kind.modeDescription);
        }
    }
    // One text is spelt out in full, since the comparison above would also pass if the bank itself
    // held the wrong one.
    setScaled(I::osc1Mode, 0.0f);
    tick();
    EXPECT_EQ(editor->getKnob(L::osc1Ctrl1)->getTooltip(),
              "Changes the waveform of the primary oscillator from sine to triangle.");
}

// The cases run in order on one panel, and the order counts: a value outside the modes has to
// leave the help texts of the case before it in place.
struct MixCase
{
    float value;
    bool bipolar;
    const char* caption;
    const char* captionHelp; // nullptr: as before
    // Compared with the start of the tooltip only; null skips the comparison.
    const char* modeHelpStart;
};

TEST_F(ZeziMainPanel, TheBlendKnobFollowsTheMixerMode)
{
    // The fraction is cut off, not rounded: 7.9 is still mode 7 and 0.5 is mode 0, while 8.0 is
    // already outside.
    const MixCase cases[] = {
        {0.0f, true, "FADE", "Crossfade between Oscillator 1 and Oscillator 2.",
         "Linear XFade: In this mode, the mixer crossfades between Oscillators 1 and 2 using a linear "
         "algorithm."},
        {1.0f, true, "FADE", "Crossfade between Oscillator 1 and Oscillator 2.",
         "Equal XFade: In this mode, the mixer crossfades between Oscillators 1 and 2."},
        {2.0f, true, "FADE",
         "Crossfade between the minimum value and maximum value between the two oscillators.",
         "Min-Max: In this mode, the amplitudes of the two oscillators are analyzed"},
        {3.0f, false, "ANALOG",
         "Crossfade between the digital multiplication of Oscillator 1 and 2 and a more analog style of ring "
         "modulation with diode simulation.",
         "Ring Mod: In this mode, the two oscillators are ring modulated together."},
        {4.0f, false, "ALGO", "Crossfade between various comparison algorithms.",
         "Compare: In this mode, many comparisons are found between the two oscillators."},
        {5.0f, false, "ALGO", "Crossfade between various wave terrain algorithms.",
         "Terrain: In this mode, a series of wave terrains are created which are then navigated by the two "
         "oscillators."},
        {6.0f, false, "ALGO", "Crossfade between various bitwise algorithms.",
         "Bitter: In this mode, many bitwise operations are applied to the oscillators."},
        {7.9f, false, "ALGO", "Crossfade between various sample-and-hold mashups of the two oscillators.",
         "Ash: In this mode, various sample-and-hold algorithms are applied to the oscillators."},
        // Outside the eight modes: "ALGO", not bipolar, both help texts as they were (Ash's).
        {0.5f, true, "FADE", "Crossfade between Oscillator 1 and Oscillator 2.", "Linear XFade: "},
        {8.0f, false, "ALGO", nullptr, nullptr},
        {-1.0f, false, "ALGO", nullptr, nullptr},
        {std::numeric_limits<float>::infinity(), false, "ALGO", nullptr, nullptr},
        {3.0f, false, "ANALOG", nullptr, "Ring Mod: "},
        {0.0f, true, "FADE", nullptr, "Linear XFade: "},
    };
    // The help texts seen in the previous case. The first case does not compare them, as its value
    // is a valid mode.
    juce::String lastCaptionHelp, lastModeHelp;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        setScaled(I::mixMode, c.value);
        tick();
        auto* caption = editor->getCaption(L::mixSpecial);
        EXPECT_EQ(caption->getText(), c.caption);
        EXPECT_EQ(editor->getKnob(L::mixSpecial)->getDisplayFlag(), c.bipolar);
        const auto modeHelp = editor->getModeSelector(L::mixMode)->getTooltip();
        if (c.captionHelp != nullptr)
        {
            EXPECT_EQ(caption->getTooltip(), c.captionHelp);
        }
        if (c.modeHelpStart != nullptr)
        {
            EXPECT_TRUE(modeHelp.startsWith(c.modeHelpStart)) << modeHelp;
        }
        // Infinity meets the first condition, so it is held to the same rule as 8 and -1.
        if (c.value >= 8.0f || c.value < 0.0f)
        {
            EXPECT_EQ(caption->getTooltip(), lastCaptionHelp);
            EXPECT_EQ(modeHelp, lastModeHelp);
        }
        // Stored after the checks, or a case would be compared with itself.
        lastCaptionHelp = caption->getTooltip();
        lastModeHelp = modeHelp;
    }
}

TEST_F(ZeziMainPanel, SwitchedOffSectionsGreyOutWithinOneTick)
{
    const juce::Colour active(0xffecc63b), inactive(0xff858585);
    const char* osc1[] = {"Osc1Tune", "Sub1Tune", "Osc1Ctrl1", "Osc1Ctrl2", "Osc1Ctrl3", "Osc1Pan", "Gain1"};
    auto arrows = [this](L e)
    {
        return editor->getModeSelector(e)->largeArrowColour;
    };
    // Switched on explicitly because the mixer's state depends on both oscillators.
    setScaled(I::osc2Enable, 1.0f);
    tick();
    for (auto* n : osc1)
        EXPECT_EQ(fillOf(n), active) << n;
    EXPECT_EQ(arrows(L::osc1Mode), active);

    setScaled(I::osc1Enable, 0.0f);
    tick();
    for (auto* n : osc1)
        EXPECT_EQ(fillOf(n), inactive) << n;
    EXPECT_EQ(arrows(L::osc1Mode), inactive);
    // One oscillator switched off is enough to grey the mixer, although the other is still active.
    // The end of the test shows the same with oscillator 2 off.
    EXPECT_EQ(fillOf("MixSpecial"), inactive);
    EXPECT_EQ(arrows(L::mixMode), inactive);
    EXPECT_EQ(fillOf("Osc2Tune"), active);
    EXPECT_EQ(fillOf("Gain2"), active);
    // The output column keeps its fill.
    EXPECT_EQ(fillOf("OutGain"), active);

    setScaled(I::osc1Enable, 1.0f);
    setScaled(I::driveOn, 0.0f);
    tick();
    EXPECT_EQ(fillOf("Cutoff"), active);
    EXPECT_EQ(fillOf("Res"), active);
    // The drive knob needs both its own switch and the filter's. Here its own is off and the other
    // two filter knobs stay active; in the next step the filter is off and takes all three with
    // it.
    EXPECT_EQ(fillOf("Drive"), inactive);
    setScaled(I::driveOn, 1.0f);
    setScaled(I::filterEnable, 0.0f);
    tick();
    for (auto* n : {"Cutoff", "Res", "Drive"})
        EXPECT_EQ(fillOf(n), inactive) << n;
    EXPECT_EQ(arrows(L::filterMode), inactive);
    // The filter goes back on so that the drive knob can be seen to recover while the second
    // oscillator greys out.
    setScaled(I::filterEnable, 1.0f);
    setScaled(I::osc2Enable, 0.0f);
    tick();
    EXPECT_EQ(fillOf("Osc2Ctrl3"), inactive);
    EXPECT_EQ(fillOf("Drive"), active);
    EXPECT_EQ(fillOf("MixSpecial"), inactive);
}

// Bars light only for an enabled oscillator whose kind supports unison (noise and the stacks do not) and
// whose voice count is not 0.
TEST_F(ZeziMainPanel, UnisonBarsLightWithVoicesAndAUnisonKind)
{
    const juce::Colour active(0xffecc63b), inactive(0xff858585);
    // Mode 23 belongs to the Noise group and mode 8 to the Stacks, so three voices light nothing
    // there. The last two cases differ in the enable switch alone.
    struct Case
    {
        float voices, mode, enabled;
        bool lit;
    } cases[] = {{0.0f, 0.0f, 1.0f, false}, {1.0f, 0.0f, 1.0f, true},  {3.0f, 23.0f, 1.0f, false},
                 {3.0f, 8.0f, 1.0f, false}, {3.0f, 1.0f, 0.0f, false}, {3.0f, 1.0f, 1.0f, true}};
    for (const auto& c : cases)
    {
        // Puts voices and mode into one number for the failure message: 3 voices in mode 23 read
        // as 323.
        SCOPED_TRACE(c.voices * 100 + c.mode);
        for (int o = 0; o < 2; ++o)
        {
            // Both oscillators get the same settings, so the twelve bars have to agree.
            setScaled(o == 0 ? I::osc1UniNum : I::osc2UniNum, c.voices);
            setScaled(o == 0 ? I::osc1Mode : I::osc2Mode, c.mode);
            setScaled(o == 0 ? I::osc1Enable : I::osc2Enable, c.enabled);
        }
        tick();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(editor->getUnisonBar(i)->findColour(juce::Slider::rotarySliderFillColourId),
                      c.lit ? active : inactive)
                << i;
    }
}

TEST_F(ZeziMainPanel, TheSkinFollowsDarkModeWithinOneTick)
{
    tick();
    EXPECT_TRUE(editor->isDarkSkin());
    setDarkMode(0.0f);
    tick();
    EXPECT_FALSE(editor->isDarkSkin());
    // A reference, so the checks below read the record as the latest tick left it.
    const auto& s = processor->colourScheme;
    EXPECT_EQ(s.controlBackground, juce::Colour(0xffc8c8c8));
    EXPECT_EQ(s.inactive, juce::Colour(0xff646464));
    EXPECT_EQ(editor->getSection(MainPanelLayout::osc1Section)->findColour(juce::Slider::backgroundColourId),
              juce::Colour(0xff000000));
    EXPECT_EQ(fillOf("Osc1Tune"), juce::Colour(0xffecc63b));
    setScaled(I::osc1Enable, 0.0f);
    tick();
    // The inactive fill depends on the skin, 0xff646464 here against 0xff858585 in the dark one,
    // while the active fill is the same in both.
    EXPECT_EQ(fillOf("Osc1Tune"), juce::Colour(0xff646464));

    // Anything but an exact 0 is dark, a value that is no number included.
    for (const float v : {1.0f, std::numeric_limits<float>::quiet_NaN(), -2.0f})
    {
        // Goes back to the light skin first. Otherwise the panel would still be dark from the
        // previous value, and one that had no effect would pass.
        setDarkMode(0.0f);
        tick();
        setDarkMode(v);
        tick();
        EXPECT_TRUE(editor->isDarkSkin()) << v;
        EXPECT_EQ(s.controlBackground, juce::Colour(0xff000000));
        EXPECT_EQ(
            editor->getSection(MainPanelLayout::mixSection)->findColour(juce::Slider::backgroundColourId),
            juce::Colour(0xff222222));
    }
    // A forced update rewrites the record even when the skin did not change.
    processor->colourScheme.text = juce::Colours::red;
    // An ordinary tick finds the skin unchanged and leaves the record alone, so the red survives
    // it.
    tick();
    EXPECT_EQ(s.text, juce::Colours::red);
    editor->updateColourScheme(true);
    EXPECT_EQ(s.text, juce::Colour(0xfffefefe));
}

// The panel's own painting: black in the dark skin, the grey radial shade in the light one, and the logo of
// the skin in the corner.
TEST_F(ZeziMainPanel, PaintsTheBackgroundAndTheLogoOfEachSkin)
{
    // paint() draws the panel itself without its children, so the probes see the background and
    // the logo with no control in the way.
    auto render = [this]
    {
        juce::Image image(juce::Image::ARGB, 1052, 710, true);
        juce::Graphics g(image);
        editor->paint(g);
        return image;
    };
    tick();
    const auto dark = render();
    writeGalleryImage("main_panel_background_dark", dark);
    EXPECT_GT(probes::share(dark, {500, 330, 50, 50}, juce::Colours::black, 2), 0.99f);
    EXPECT_GT(probes::share(dark, {0, 0, 10, 10}, juce::Colours::black, 2), 0.99f);
    // The logo left of the preset bar shows light strokes.
    EXPECT_GT(probes::count(dark, {22, 5, 112, 40}, juce::Colour(0xfffefefe), 40), 200);

    setDarkMode(0.0f);
    tick();
    const auto light = render();
    writeGalleryImage("main_panel_background_light", light);
    // The square is centred on 526, 355, the middle of a panel of 1052 by 710. The shade goes from
    // about 0xa2 there to about 0x8c in the corner.
    const auto centre = probes::average(light, {516, 345, 20, 20});
    const auto corner = probes::average(light, {0, 0, 6, 6});
    EXPECT_NEAR(centre.getRed(), 0xa2, 3);
    EXPECT_NEAR(corner.getRed(), 0x8c, 3);
    EXPECT_GT(probes::count(light, {22, 5, 112, 40}, juce::Colours::black, 40), 200);
    // No light stroke of the dark skin's logo may remain.
    EXPECT_EQ(probes::count(light, {22, 5, 112, 40}, juce::Colour(0xfffefefe), 40), 0);

    // Whole-panel pictures of both skins for a person to look at.
    for (const float mode : {1.0f, 0.0f})
    {
        setDarkMode(mode);
        tick();
        writeGalleryImage(mode != 0.0f ? "main_panel_dark" : "main_panel_light",
                          editor->createComponentSnapshot(editor->getLocalBounds()));
    }
}

// What sits straight on the panel's background shows in both skins: the rows' "+" buttons and the
// settings strip's captions and values.
TEST_F(ZeziMainPanel, AddButtonsAndTheSettingsStripShowOnTheBackgroundOfEachSkin)
{
    struct Skin
    {
        float darkMode;
        const char* name;
        juce::Colour outline, text;
    };
    const Skin skins[] = {{1.0f, "dark", juce::Colour(0xff858585), juce::Colour(0xfffefefe)},
                          {0.0f, "light", juce::Colour(0xff222222), juce::Colour(0xff000000)}};
    auto& row = *processor->modulationManager;
    auto& effects = *processor->getEffectRows().front();
    auto& settings = row.getGlobalSettings();
    // Both rows open at their start; the add buttons sit at their ends, where a user scrolls to find them.
    for (auto* view : {static_cast<juce::Viewport*>(&row.getViewport()),
                       static_cast<juce::Viewport*>(&effects.getViewport())})
        view->setViewPosition(view->getViewedComponent()->getWidth() - view->getViewWidth(), 0);
    for (const auto& skin : skins)
    {
        SCOPED_TRACE(skin.name);
        setDarkMode(skin.darkMode);
        tick();
        // Unlike paint() alone, a snapshot includes the children, which are what this test looks
        // at.
        const auto image = editor->createComponentSnapshot(editor->getLocalBounds());
        writeGalleryImage(juce::String("main_panel_rows_") + skin.name, image);
        for (juce::Component* add : {static_cast<juce::Component*>(&row.getAddButton()),
                                     static_cast<juce::Component*>(&effects.getAddButton())})
        {
            ASSERT_TRUE(add->isVisible());
            // The buttons lie inside scrolled rows, so their area has to be converted to the
            // panel's coordinates before it can be used on the snapshot.
            const auto area = editor->getLocalArea(add, add->getLocalBounds());
            // The left edge of the outline, and the "+" in the middle.
            EXPECT_GT(probes::count(image, area.withWidth(6), skin.outline, 24), 60) << add->getName();
            EXPECT_GT(probes::count(image, area.withSizeKeepingCentre(16, 16), skin.outline, 60), 10)
                << add->getName();
        }
        for (juce::Component* text : {static_cast<juce::Component*>(&settings.midiLabel),
                                      static_cast<juce::Component*>(&settings.voicesLabel),
                                      static_cast<juce::Component*>(&settings.tuningLabel),
                                      static_cast<juce::Component*>(&settings.transposeSlider.label)})
        {
            const auto area = editor->getLocalArea(text, text->getLocalBounds());
            EXPECT_GT(probes::count(image, area, skin.text, 60), 15) << text->getName();
        }
    }
}

// A new instance and a reset show both rows from their start, the side strips in view; a frame the user
// adds scrolls into view.
TEST_F(ZeziMainPanel, RowsOpenAtTheirStartAndShowAnAddedFrame)
{
    auto& row = *processor->modulationManager;
    auto& view = row.getViewport();
    auto& effects = processor->getEffectRows().front()->getViewport();
    // If the row fitted into its view, the position would be 0 whatever the code did, and the
    // checks below would prove nothing.
    ASSERT_LT(view.getViewWidth(), view.getViewedComponent()->getWidth()) << "a row wider than its view";
    // The first pass sees a new instance, then scrolls the modulation row away and resets. The
    // second pass sees whether the reset brought it back, and its own reset leaves the row at the
    // start for the frame added below.
    for (const char* when : {"new", "reset"})
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(view.getViewPosition(), juce::Point<int>());
        EXPECT_EQ(effects.getViewPosition(), juce::Point<int>());
        // Asks for a position past the end, which the viewport limits to its furthest one.
        view.setViewPosition(view.getViewedComponent()->getWidth(), 0);
        processor->resetToDefaults();
    }

    row.addModulator(10); // a Sine LFO
    const auto* added = row.getFrame(row.getNumFrames() - 1);
    ASSERT_NE(added, nullptr);
    // The reset left the view at 0, so a positive position comes from adding the frame.
    EXPECT_GT(view.getViewPositionX(), 0);
    // Cut to a height of 1 so that the check is about scrolling sideways and does not depend on
    // how tall the frame is.
    EXPECT_TRUE(view.getViewArea().contains(added->getBounds().withHeight(1)));
}

TEST_F(ZeziMainPanel, APanelOfAnySizeLaysOutAndPaintsWithoutHarm)
{
    for (const auto& size : {juce::Point<int>(0, 0), {1, 1}, {10000, 710}, {10000, 10000}, {500, 3}})
    {
        SCOPED_TRACE(size.toString());
        editor->setSize(size.x, size.y);
        for (auto* c : editor->getChildren())
        {
            EXPECT_GE(c->getWidth(), 0);
            EXPECT_GE(c->getHeight(), 0);
        }
        // At least one pixel each way, since an image cannot be empty, and at most 2000 by 800: at
        // 10000 by 10000 four bytes a pixel would come to 400 MB.
        juce::Image image(juce::Image::ARGB, std::max(1, std::min(size.x, 2000)),
                          std::max(1, std::min(size.y, 800)), true);
        juce::Graphics g(image);
        // Draws the children too, so the controls also have to cope with the odd sizes.
        editor->paintEntireComponent(g, false);
    }
    // Back at the design size the layout must show no trace of the sizes before it.
    editor->setSize(1052, 710);
    EXPECT_EQ(named("Output")->getX(), 838);
}

// The window takes the panel at twice the design size: one transform, every element at its panel bounds.
TEST_F(ZeziMainPanel, AScaledWindowKeepsThePanelLayout)
{
    // The caller owns what createEditor() returns. Holding it here lets the test close the window
    // by hand further down.
    std::unique_ptr<juce::AudioProcessorEditor> window(processor->createEditor());
    window->setSize(2104, 1420);
    // 2104 / 1052 and 1420 / 710 are both 2. The scale lies in the transform alone, so the panel
    // still measures 1052 in its own coordinates.
    EXPECT_NEAR(editor->getTransform().mat00, 2.0, 1.0e-6);
    EXPECT_EQ(editor->getWidth(), 1052);
    for (const auto& e : E::elements)
        EXPECT_EQ(named(e.name)->getBounds(), juce::Rectangle<int>(e.x, e.y, e.width, e.height)) << e.name;
    EXPECT_TRUE(editor->isTimerRunning());
    EXPECT_TRUE(editor->getScope()->isTimerRunning());
    window.reset();
    // The panel outlives its window because the processor owns it, so its timers have to be
    // stopped when the window goes.
    EXPECT_FALSE(editor->isTimerRunning());
    EXPECT_FALSE(editor->getScope()->isTimerRunning());
    EXPECT_FALSE(editor->getFilterDisplay()->isTimerRunning());
}

// Panic: voices stop at once without tails, the reset runs on the audio thread at its next step, and no
// parameter changes.
TEST_F(ZeziMainPanel, PanicSilencesAtOnceAndResetsOnTheAudioSide)
{
    constexpr int block = 256;
    processor->prepareToPlay(48000.0, block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)110), 0);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, (juce::uint8)110), 0);
    processor->processBlock(buffer, midi);
    // Without this the two notes would start anew in each of the following blocks.
    midi.clear();
    // With the block above this makes 21 * 256 = 5376 samples, about 112 ms at 48 kHz, for the
    // notes to become audible. The two assertions below make sure there is something to silence.
    for (int i = 0; i < 20; ++i)
        processor->processBlock(buffer, midi);
    ASSERT_GT(buffer.getMagnitude(0, block), 0.01f);
    ASSERT_GT(processor->instrument->getNumActiveVoices(), 0);

    std::vector<float> before;
    for (auto* p : processor->parameters)
        before.push_back(p->getValue());
    // Resets may have been counted already, so the checks compare with this number and not with 0.
    const int resetsBefore = processor->resets;

    editor->buttonClicked(editor->getPanicButton());
    // The voices end within the click itself, before another block has been rendered; the reset is
    // still waiting at this point.
    EXPECT_EQ(processor->instrument->getNumActiveVoices(), 0);
    EXPECT_EQ(processor->resets, resetsBefore) << "the message thread leaves the reset to the audio side";
    EXPECT_TRUE(editor->getPanicButton()->getToggleState());

    // A thread of its own plays the audio thread, so that its id can be told from that of the
    // test's thread. Joining it before the fields are read makes its writes visible here.
    std::thread audio([&] { processor->processBlock(buffer, midi); });
    // Asked before join(), because a joined thread no longer has an id.
    const auto audioThread = audio.get_id();
    audio.join();
    EXPECT_EQ(processor->resets, resetsBefore + 1);
    EXPECT_EQ(processor->resetThread, audioThread);
    // Measures the block after the one that carried out the reset.
    processor->processBlock(buffer, midi);
    EXPECT_LT(buffer.getMagnitude(0, block), 1.0e-3f) << "no tail from voices or effects";

    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(processor->parameters[i]->getValue(), before[i]) << i;
}
// Panic clicked again and again while the audio thread renders notes: the two threads meet only in the voice
// lock and the request queue, and the output stays finite.
TEST_F(ZeziMainPanel, PanicWhileTheAudioThreadRendersKeepsBothSidesWhole)
{
    constexpr int block = 128;
    processor->prepareToPlay(48000.0, block);
    // Written on the audio thread and read here, as is the block count, hence the atomics.
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::thread audio(
        [&]
        {
            juce::AudioBuffer<float> buffer(2, block);
            for (int i = 0; i < 400; ++i)
            {
                juce::MidiBuffer midi;
                // A new note every eighth block, with i % 24 being 0, 8 or 16, so the notes are
                // 48, 56 and 64. There are no note-offs, so held voices build up until a panic
                // ends them.
                if (i % 8 == 0)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 48 + i % 24, (juce::uint8)100), 0);
                processor->processBlock(buffer, midi);
                for (int ch = 0; ch < 2; ++ch)
                    for (int k = 0; k < block; ++k)
                        if (!std::isfinite(buffer.getSample(ch, k)))
                            finite = false;
                ++blocks;
            }
        });
    // The number of blocks rendered ends the loop, so the panics are spread over the whole run
    // however fast the machine is.
    while (blocks.load() < 400)
    {
        editor->panic();
        std::this_thread::sleep_for(std::chrono::microseconds(700));
    }
    // Has to come before the reset count is read, which the audio thread writes without a lock.
    audio.join();
    EXPECT_TRUE(finite.load());
    // How many panics fall into the run depends on timing, so the test asks only for more than one
    // reset.
    EXPECT_GT(processor->resets, 1);
}
} // namespace
